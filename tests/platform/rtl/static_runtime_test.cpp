// The text routines in a program that carries ICU and the C++ runtime in
// itself, as arctool does: collation still finds ICU's Czech rules, casing
// and the code pages still map Czech and Polish letters, and the process
// maps no shared copy of the libraries it carries.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/rtl/oem_text.h"
#include "platform/rtl/text.h"
#include "tests/support/build_paths.h"

TEST(StaticRuntime, CzechCollationCasingAndCodePages) {
  // Without ICU's collation data the order falls back to bytes: "ch" before "h".
  EXPECT_LT(AnsiCompareStr("hrad", "chata"), 0);
  EXPECT_LT(AnsiCompareText("Čáp", "dub"), 0);
  EXPECT_EQ(AnsiCompareText("ŠKODA", "škoda"), 0);
  EXPECT_EQ(AnsiUpperCase("žluťoučký łódź"), "ŽLUŤOUČKÝ ŁÓDŹ");

  const AnsiString name = "Žluťoučký kůň Łódź";
  EXPECT_EQ(AnsiToUtf8(name), "\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88 "
                              "\xC5\x81\xC3\xB3""d\xC5\xBA");
  std::string oem(name.size(), '\0');
  CharToOemBuff(name.data(), oem.data(), name.size());
  EXPECT_EQ(oem, "\xA6lu\x9Cou\x9F" "k\xEC k\x85\xE5 \x9D\xA2" "d\xAB");
  std::string back(oem.size(), '\0');
  OemToCharBuff(oem.data(), back.data(), oem.size());
  EXPECT_EQ(back, name);
}

TEST(StaticRuntime, NoSharedCxxRuntimeOrIcuIsMapped) {
  if (BuiltWithAddressSanitizer()) GTEST_SKIP() << "sanitized builds link the shared libraries";
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    for (const char* library : {"libstdc++", "libgcc_s", "libicu", "libbz2"})
      EXPECT_EQ(line.find(library), std::string::npos) << line;
  }
}
