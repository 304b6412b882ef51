// The main window as the engine's view: the engine's requests become changes
// of the controls. The protocol also goes to stdout (a failure line to
// stderr too), so a run started from a script leaves its trace there.
#include <algorithm>
#include <cstdio>

#include "app/run/backup_run.h"
#include "app/run/run_stop.h"
#include "app/run/run_texts.h"
#include "app/window/main_form.h"
#include "archive/meter/ab_meter.h"
#include "platform/gui/application.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/std_controls.h"
#include "platform/gui/timer.h"
#include "platform/rtl/text.h"
#include "skin/skin_check_list.h"
#include "skin/skin_dialogs.h"
#include "skin/skin_edit.h"
#include "skin/skin_button.h"
#include "skin/skin_progress_bar.h"

namespace {

void PrintLine(std::FILE* stream, const AnsiString& line) {
  std::fprintf(stream, "%s\n", AnsiToUtf8(line).c_str());
  std::fflush(stream);
}

}  // namespace

// A stop counts where it cut a run short (the run counts it) or kept a
// one-shot program from its run; one while a schedule waits cut nothing.
// Every run since the start counts, not only the last.
bool TForm1::Failed() const {
  return stopShown_ || errorReported_ || run_->FailedSinceStart() ||
         (RunStopRequested() && engine_->State().OneShotMode);
}

void TForm1::StopFromOutside() {
  if (engine_->State().OneShotMode && !run_->Started() && !stopBeforeRunTold_) {
    stopBeforeRunTold_ = true;
    AddProtocolLine(kStoppedBeforeRunLine);
  }
  engine_->Konecprogramu1Click();
}

void TForm1::ShowMessage(const AnsiString& text, TMessageIcon icon) {
  if (icon == TMessageIcon::Stop) stopShown_ = true;
  if (!DisplayPresent()) {
    PrintLine(stderr, text);
    return;
  }
  suiMessageDialog1->SetText(text);
  suiMessageDialog1->SetIconType(icon == TMessageIcon::Stop ? TsuiIconType::suiStop : TsuiIconType::suiInformation);
  suiMessageDialog1->SetButtonCount(1);
  suiMessageDialog1->ShowModal();
}

AnsiString TForm1::MaskText() const { return suiInputDialog1->ValueText(); }
void TForm1::SetMaskText(const AnsiString& text) { suiInputDialog1->SetValueText(text); }
bool TForm1::EditMask() { return DisplayPresent() && suiInputDialog1->ShowModal() == mrOk; }

void TForm1::ClearProtocol() { suiMemo1->Clear(); }

void TForm1::AddProtocolLine(const AnsiString& line) {
  suiMemo1->Lines()->Add(line);
  PrintLine(stdout, line);
  if (line.find(kFailureMark) != AnsiString::npos) PrintLine(stderr, line);
}

void TForm1::ClearTables() { suiCheckListBox1->Items()->Clear(); }
void TForm1::AddTable(const AnsiString& name) { suiCheckListBox1->Items()->Add(name); }
int TForm1::TableCount() const { return suiCheckListBox1->Items()->Count(); }
AnsiString TForm1::TableName(int index) const { return suiCheckListBox1->Items()->Strings(index); }
bool TForm1::TableChecked(int index) const { return suiCheckListBox1->Checked(index); }
void TForm1::SetTableChecked(int index, bool checked) { suiCheckListBox1->SetChecked(index, checked); }

TLabel* TForm1::LabelOf(TFormLabel label) const {
  switch (label) {
    case TFormLabel::Label6: return Label6;
    case TFormLabel::Label7: return Label7;
    case TFormLabel::Label8: return Label8;
    case TFormLabel::Label9: return Label9;
    case TFormLabel::Label10: return Label10;
    case TFormLabel::Label11: return Label11;
  }
  return Label11;
}

// The archive's path is fitted before it is shown: shown whole first, the
// label would reach over the buttons and have them repainted.
void TForm1::SetLabelText(TFormLabel label, const AnsiString& text) {
  LabelOf(label)->SetCaption(label == TFormLabel::Label6 ? FittedArchiveText(text) : text);
}

// The archive being written is named above its bar, left of the buttons: a
// path too long for that room shows its longest end (the file's name) that
// fits after "...". A shorter end is never wider, so the end is found by
// halving rather than measured one character at a time.
AnsiString TForm1::FittedArchiveText(const AnsiString& text) const {
  constexpr int kGap = 6;
  const int room = suiButton3->Left() - kGap - Label6->Left();
  if (TextWidthIn(Label6->Font(), text) <= room) return text;
  size_t fits = text.size(), tooWide = 0;  // the end from `fits` fits, the one from `tooWide` does not
  while (fits - tooWide > 1) {
    const size_t from = tooWide + (fits - tooWide) / 2;
    (TextWidthIn(Label6->Font(), "..." + text.substr(from)) <= room ? fits : tooWide) = from;
  }
  return "..." + text.substr(fits);
}
void TForm1::SetLabelVisible(TFormLabel label, bool visible) { LabelOf(label)->SetVisible(visible); }

// The archive bar keeps what it is given; the item meter shows a percentage.
void TForm1::SetMeter(TFormMeter meter, int minimum, int maximum, int position) {
  if (meter == TFormMeter::Archives) {
    abmeter1->SetMin(minimum);
    abmeter1->SetMax(maximum);
    abmeter1->SetPosition(position);
  } else {
    AbMeter2->DoProgress(static_cast<uint8_t>(position));
  }
}

void TForm1::SetMeterVisible(TFormMeter meter, bool visible) {
  if (meter == TFormMeter::Archives)
    abmeter1->SetVisible(visible);
  else
    AbMeter2->SetVisible(visible);
}

// A caption wider than the button ("zminimalizovat") widens it to the right;
// when it would come near the item meter, the three buttons move left.
void TForm1::SetCloseButtonCaption(const AnsiString& caption) {
  constexpr int kCaptionMargin = 12, kButtonWidth = 80, kMeterGap = 7;
  suiButton1->SetCaption(caption);
  const int width = std::max(kButtonWidth, TextWidthIn(suiButton1->Font(), caption) + kCaptionMargin);
  const int overflow = suiButton1->Left() + width + kMeterGap - AbMeter2->Left();
  if (overflow > 0)
    for (TsuiButton* button : {suiButton1, suiButton2, suiButton3}) button->SetLeft(button->Left() - overflow);
  suiButton1->SetWidth(width);
}
void TForm1::ClickBackupButton() { suiButton2->Click(); }

void TForm1::SetTimerEnabled(TFormTimer timer, bool enabled) {
  (timer == TFormTimer::Timer1 ? Timer1 : Timer2)->SetEnabled(enabled);
}

void TForm1::ToggleHints() { SetShowHint(!ShowHint()); }
void TForm1::MinimizeApplication() { Application->Minimize(); }
void TForm1::RestoreApplication() { Application->Restore(); }

void TForm1::TerminateApplication() {
  terminateAsked_ = true;
  Application->Terminate();
}

void TForm1::ProcessMessages() { Application->ProcessMessages(); }
