#!/usr/bin/env python3
"""Plants the faults the CD writing oracles must catch, one at a time: what
an earlier session's import does with sectors it cannot read or records at a
sector's end, and what a burn does with a busy drive or a refused flush. See
tests/support/plant_faults.py.

    python3 tests/cdwriter/plant_faults.py [part of a fault's name]
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
import plant_faults  # noqa: E402

CD = ["test_cdwriter"]
FAULTS = [
    # (what, file, text as it is, text with the fault, (targets, ctest regex that must fail))
    ("an unreadable folder sector ends the import quietly", "cdwriter/session_import.cpp",
     "    ReadImportSector(extent, sector.data());",
     "    if (!ReadSectors(static_cast<int32_t>(extent), 1, kSectorBytes, sector.data())) break;",
     (CD, "MultisessionTest")),
    ("an unreadable volume descriptor skipped", "cdwriter/session_import.cpp",
     "        ReadImportSector(lba, sector.data());",
     "        if (!ReadSectors(static_cast<int32_t>(lba), 1, kSectorBytes, sector.data())) continue;",
     (CD, "MultisessionTest")),
    ("an imported record ending at its sector's end dropped", "cdwriter/session_import.cpp",
     "if (length == 0 || offset + length > kSectorBytes) break;",
     "if (length == 0 || offset + length >= kSectorBytes) break;", (CD, "MultisessionTest")),
    ("a busy drive skips the descriptor copy to address 0", "cdwriter/write_process.cpp",
     "    if (!busy.Again()) return Fail(SWriterBusy);\n    Sleep(kBusyWritePauseMs);\n    written =",
     "    return true;\n    Sleep(kBusyWritePauseMs);\n    written =", (CD, "MultisessionTest.DescriptorCopy")),
    ("a refused flush after the descriptor copy ignored", "cdwriter/write_process.cpp",
     "  return SynchronizeCache(kFlushTimeoutMs, false) || FailWithDriveText(SFlushFailed);",
     "  SynchronizeCache(kFlushTimeoutMs, false);\n  return true;", (CD, "BurnFailureTest")),
    ("a restricted-overwrite DVD-RW's next session laid at its start", "cdwriter/image_layout.cpp",
     " || CurrentDiscType == kDvdRwRestricted) {", ") {", (CD, "MultisessionTest.SecondSession")),
    ("a sequential DVD-RW erased under the session to import", "cdwriter/write_process.cpp",
     "ImportSession != 0 && FindIsoVolumeEnd() > 0)", "ImportSession != 0 && false)",
     (CD, "MultisessionTest.SecondSessionOnASequential")),
]


if __name__ == "__main__":
    sys.exit(plant_faults.main(__file__, FAULTS))
