// The README's restore commands, read from the README itself, so that the
// tests run what a user would copy.
#pragma once

#include <string>

// The paged restore loop's lines after the one that sets d, t and db; empty
// when the README has no such block under "A paged backup".
std::string ReadmeLoop();
// The date-folder layout's restore line with its example archive and
// database replaced by these (each quoted for the shell here); empty when
// the README has no such line.
std::string ReadmeRestoreLine(const std::string& archive, const std::string& database);
