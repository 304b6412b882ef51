// Adding one line to a memo that already holds N lines, as the program's
// protocol grows: shown on a form (no display: the headless backend), word
// wrap on and both scroll bars, so every addition lays out, scrolls and
// publishes its bars; and the skinned, read-only memo the main window shows
// its protocol in. The time per line should not depend on N.
//
// Run: build with -DBUILD_BENCH=ON, then build/bench/memo_add_bench
#include <benchmark/benchmark.h>

#include <string>

#include "platform/gui/edits.h"
#include "platform/gui/forms.h"
#include "platform/gui/application.h"
#include "skin/skin_edit.h"

namespace {

template <class Memo>
void AddLines(benchmark::State& state, TScrollStyle bars, bool readOnly) {
  TForm* form = new TForm(nullptr);
  form->SetBounds(0, 0, 500, 400);
  auto* memo = new Memo(form);
  memo->SetParent(form);
  memo->SetBounds(10, 10, 460, 300);
  memo->SetScrollBars(bars);
  memo->SetReadOnly(readOnly);
  form->Show();
  const AnsiString line = "12.12.2026 17:00:00 ZÁKAZNÍCI.ZAL - záloha tabulky vytvořena (1234 řádků)";
  for (int i = 0; i < state.range(0); ++i) memo->Lines()->Add(line);
  Application->ProcessMessages();
  for (auto _ : state) memo->Lines()->Add(line);
  state.SetItemsProcessed(state.iterations());
  form->Free();
}

void BM_MemoAddLine(benchmark::State& state) { AddLines<TMemo>(state, ssBoth, false); }
// The main window's protocol: the skinned memo, read-only, its vertical bar.
void BM_ProtocolAddLine(benchmark::State& state) { AddLines<TsuiMemo>(state, ssVertical, true); }

// 500 additions on top of 100 to 20,000 lines.
BENCHMARK(BM_MemoAddLine)->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000)->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProtocolAddLine)->Arg(100)->Arg(1000)->Arg(5000)->Arg(20000)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
