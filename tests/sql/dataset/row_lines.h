// What the row-identity tests compare: a table's rows as the mariadb client
// prints them, a line each, and a value's bytes in hex as the client's HEX()
// gives them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

inline std::string Hex(const std::string& text) {
  std::ostringstream out;
  for (unsigned char c : text) out << "0123456789ABCDEF"[c >> 4] << "0123456789ABCDEF"[c & 15];
  return out.str();
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
