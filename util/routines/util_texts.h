// The utility library's message texts, verbatim. "%s" and "%u" are filled with
// Format.
#pragma once

// Message templates and plain messages for the library's errors, with the names of some Windows
// versions. Placeholders are filled in order, so the arguments must match them in number, order
// and kind.
inline constexpr char RsIntlAnsiReplacementChar[] = "Failed to get ANSI replacement character";
inline constexpr char RsBlankSearchString[] = "Search string cannot be blank";
inline constexpr char RsArgumentOutOfRange[] = "Argument out of range";
inline constexpr char RsUnableToOpenKeyRead[] = "Unable to open key \"%s\\%s\" for read";
inline constexpr char RsUnableToAccessValue[] = "Unable to open key \"%s\\%s\" and access value \"%s\"";
inline constexpr char RsWrongValueKind[] = "\"%s\\%s\\%s\" is of wrong kind or size";
inline constexpr char RsInconsistentPath[] = "\"%s\" does not match RootKey";
inline constexpr char RsSynchCreateMutex[] = "Failed to create mutex";
inline constexpr char RsInvalidMMFName[] = "Invalid MMF name \"%s\"";
inline constexpr char RsInvalidMMFEmpty[] = "The MMF named \"%s\" cannot be created empty";
inline constexpr char RsSharedMemCreate[] = "The MMF named \"%s\" cannot be created";
// The size held comes first, then the size asked for: 4 and 8 give "holds 4 bytes, fewer than the
// 8 asked for".
inline constexpr char RsSharedMemTooSmall[] = "The MMF named \"%s\" holds %u bytes, fewer than the %u asked for";
// EUtlWin32Error fills the last two placeholders with a CR LF and its own message, hence no space
// between them.
inline constexpr char RsWin32Prefix[] = "Win32 error: %s (%u)%s%s";
inline constexpr char RsOSVersionWin8[] = "Windows 8";
inline constexpr char RsOSVersionWinServer2012[] = "Windows Server 2012";
inline constexpr char RsOSVersionWin81[] = "Windows 8.1";
inline constexpr char RsOSVersionWinServer2012R2[] = "Windows Server 2012 R2";
