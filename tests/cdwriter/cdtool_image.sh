#!/bin/sh
# cdtool image as a user runs it: a file and a folder into out.iso, read back
# by 7-Zip and isoinfo; a disc that takes no data prints the writer's text and
# exits 1. Argument: the cdtool program.
set -eu
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
mkdir -p photos/2024
echo "hello" > notes.txt
head -c 100000 /dev/urandom > photos/2024/p1.jpg
"$tool" image --disc dvd+r --volume BACKUP out.iso notes.txt photos
7zz l out.iso | grep -q 'photos/2024/p1.jpg'
7zz l out.iso | grep -q 'notes.txt'
isoinfo -l -i out.iso | grep -q 'NOTES.TXT;1'
isoinfo -d -i out.iso | grep -q 'Volume id: BACKUP'
7zz e -so out.iso photos/2024/p1.jpg | cmp - photos/2024/p1.jpg
out=$("$tool" image /dev/full notes.txt) && exit 1
[ "$out" = "WRITER ERROR [MEDIUM ERROR (WRITE ERROR)]" ]
if "$tool" image only.iso 2>/dev/null; then exit 1; else [ $? -eq 2 ]; fi
# A volume ID that the descriptors would cut is refused, naming the cut.
out=$("$tool" image --volume SEVENTEEN_LETTERS cut.iso notes.txt 2>&1) && exit 1
echo "$out" | grep -q 'CUT TO 16 CHARACTERS IN JOLIET'
# A refused burn leaves no image, and an existing image stays as it was.
ctl=$(printf 'tab\there.txt')
echo x >"$ctl"
out=$("$tool" image refused.iso "$ctl" 2>&1) && exit 1
echo "$out" | grep -qF "control character, which a disc name cannot: $ctl"
[ ! -e refused.iso ]
cp out.iso kept.iso
"$tool" image out.iso "$ctl" 2>/dev/null && exit 1
cmp out.iso kept.iso
echo x >'back\slash.txt'
out=$("$tool" image refused.iso 'back\slash.txt' 2>&1) && exit 1
echo "$out" | grep -qF 'the disc'"'"'s folder separator: back\slash.txt'
# The image never lies inside a folder it burns, nor is it a file it burns.
out=$("$tool" image photos/2024/in.iso photos 2>&1) && exit 1
echo "$out" | grep -qF 'would lie inside the folder it burns: photos'
[ ! -e photos/2024/in.iso ]
out=$("$tool" image notes.txt notes.txt 2>&1) && exit 1
echo "$out" | grep -qF 'is one of the files to burn'
[ "$(cat notes.txt)" = hello ]
# A file and a folder of one name in the root: whichever comes second gets
# " (2)", in either order.
mkdir -p x/same y && echo file >y/same && echo inside >x/same/a.txt
"$tool" image first-file.iso y/same x/same 2>&1 | grep -qF 'x/same stored as same (2): its name is taken'
7zz l -ba first-file.iso | grep -qF 'same (2)/a.txt'
[ "$(7zz e -so first-file.iso same)" = file ]
"$tool" image first-folder.iso x/same y/same 2>&1 | grep -qF 'y/same stored as same (2): its name is taken'
[ "$(7zz e -so first-folder.iso 'same (2)')" = file ]
[ "$(7zz e -so first-folder.iso same/a.txt)" = inside ]
# The image keeps a name outside Windows-1250; a folder of such a name, which
# the writer cannot take, is refused, not left with an empty image.
"$tool" image 日本.iso notes.txt
7zz l -ba 日本.iso | grep -q 'notes.txt'
mkdir 中国
out=$("$tool" image 中国/x.iso notes.txt 2>&1) && exit 1
echo "$out" | grep -qF 'characters outside Windows-1250'
[ -z "$(ls -A 中国)" ]
# A boot image the writer cannot open fails the burn by name, not a disc
# that does not boot.
out=$("$tool" image --boot missing.img noboot.iso notes.txt 2>&1) && exit 1
echo "$out" | grep -qF 'no such boot image: missing.img'
[ ! -e noboot.iso ]
