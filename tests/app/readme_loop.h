// The README's restore loop for the parts of a paged table, read from the
// README itself, so that the tests run what a user would copy.
#pragma once

#include <string>

// The loop's lines after the one that sets d, t and db; empty when the README
// has no such block under "A paged backup".
std::string ReadmeLoop();
