// Tests that name today's date folder, once before the program runs and once
// after, would see two days if midnight came in between.
#pragma once

// Returns at once, or, within a few minutes of local midnight, once it has
// passed: a test started then runs on one day from start to end.
void WaitOutMidnight();
