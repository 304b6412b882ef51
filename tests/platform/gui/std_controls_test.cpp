// The standard controls on a shown form with scripted input: edits (typing,
// selection, clipboard keys, limits, the formatting rectangle), the memo
// (lines, saving, scrolling), the check list (check column, Space, code
// changes), popup menus and buttons inside panels.
#include <gtest/gtest.h>

#include "platform/gui/clipboard.h"
#include "platform/gui/edits.h"
#include "platform/gui/form_loader.h"
#include "platform/gui/list_boxes.h"
#include "platform/gui/menus.h"
#include "platform/gui/scroll_info.h"
#include "platform/gui/std_controls.h"
#include "platform/gui/tool_bars.h"
#include "tests/platform/gui/comp_test_support.h"
#include "tests/support/file_reader.h"
#include "tests/support/temp_folder.h"

namespace {

// Each test fills a form with controls, shows it, feeds it scripted keys and clicks, and then
// checks texts, scroll positions, handler counts or drawn items. Scripted input waits in a queue,
// so results are read after ProcessMessages, which Show, Type and Chord call at their end. Input
// meant for a popup menu is queued before the menu opens, because Popup returns only once the menu
// is done. Edits, Memos, CheckLists, Menus and Controls are further names for this one fixture.
// Add makes the form both owner and parent of a control, and TearDown frees the form.
struct ShownForm : ::testing::Test {
  void SetUp() override {
    form = new TForm(nullptr);
    form->SetBounds(50, 50, 400, 300);
  }
  void TearDown() override { form->Free(); }
  template <class T>
  T* Add(int x, int y, int w, int h) {
    T* c = new T(form);
    c->SetParent(form);
    c->SetBounds(x, y, w, h);
    return c;
  }
  void Show() {
    form->Show();
    Application->ProcessMessages();
  }
  static void Type(const std::string& text) {
    // Key code 0 leaves the character alone to decide what is typed.
    for (char c : text) PressKey(0, std::string(1, c));
    Application->ProcessMessages();
  }
  // The modifier goes down before the key and up after it, and the messages run once the whole
  // sequence is queued.
  static void Chord(int vk, int modifier) {
    HeadlessKeyDown(modifier);
    PressKey(vk);
    HeadlessKeyUp(modifier);
    Application->ProcessMessages();
  }
  TForm* form;
};

using Edits = ShownForm;

TEST_F(Edits, TypingEditingAndTheClipboardKeys) {
  auto* edit = Add<TEdit>(10, 10, 200, 22);
  auto* other = Add<TEdit>(10, 40, 200, 22);
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  Show();
  edit->SetFocus();
  Type("Kůň");
  EXPECT_EQ(edit->Text(), "Kůň");
  // One change for each of the three letters.
  EXPECT_EQ(changes, 3);
  // Backspace takes the last letter, Home goes to the start, and Shift with Right selects the
  // first letter.
  PressKey(VK_BACK, "\b");
  PressKey(VK_HOME);
  HeadlessKeyDown(VK_SHIFT);
  PressKey(VK_RIGHT);
  HeadlessKeyUp(VK_SHIFT);
  Application->ProcessMessages();
  EXPECT_EQ(edit->Text(), "Ků");
  EXPECT_EQ(edit->SelText(), "K");
  Chord('C', VK_CONTROL);
  EXPECT_EQ(Clipboard()->AsText(), "K");
  // End drops the selection; otherwise the paste would replace the selected K instead of following
  // the rest.
  PressKey(VK_END);
  Chord('V', VK_CONTROL);
  EXPECT_EQ(edit->Text(), "KůK");
  Chord('Z', VK_CONTROL);
  EXPECT_EQ(edit->Text(), "Ků") << "one level of undo";

  // Pasting a multi-line text into one line keeps the first line only; the
  // limit cuts what is pasted, never what is there.
  other->SetFocus();
  // The first pasted line has eight letters, of which five fit. The x typed afterwards finds the
  // edit full.
  other->SetMaxLength(5);
  Clipboard()->SetAsText("abcdefgh\r\nsecond");
  Chord('V', VK_CONTROL);
  EXPECT_EQ(other->Text(), "abcde");
  Type("x");
  EXPECT_EQ(other->Text(), "abcde");
  other->SetReadOnly(true);
  // With everything selected, Delete or a cut would empty an edit that can be written to. A copy
  // made by the cut would show as "abcde" on the clipboard.
  other->SelectAll();
  PressKey(VK_DELETE);
  Chord('X', VK_CONTROL);
  Application->ProcessMessages();
  EXPECT_EQ(other->Text(), "abcde");
  EXPECT_EQ(Clipboard()->AsText(), "abcdefgh\r\nsecond") << "cutting from a read-only edit copies nothing";
}

TEST_F(Edits, FormattingRectangleAndSelectionMessages) {
  auto* edit = Add<TEdit>(10, 10, 200, 22);
  Show();
  RECT r;
  edit->Perform(EM_GETRECT, 0, LPARAM(&r));
  EXPECT_EQ(r.Left, 2);
  const RECT narrow = Rect(2, 1, 150, 18);
  edit->Perform(EM_SETRECTNP, 0, LPARAM(&narrow));
  EXPECT_EQ(edit->FormattingRect(), narrow);
  edit->SetText("0123456789");
  // Selects positions 2 up to but not including 5, the characters "234". Replacing them with "ab"
  // leaves nine characters, the length the next selection finds.
  edit->Perform(EM_SETSEL, 2, 5);
  EXPECT_EQ(edit->SelStart(), 2);
  EXPECT_EQ(edit->SelLength(), 3);
  edit->Perform(EM_REPLACESEL, 1, LPARAM("ab"));
  EXPECT_EQ(edit->Text(), "01ab56789");
  // From 0 to -1 is the message's way of selecting everything.
  edit->Perform(EM_SETSEL, 0, -1);
  EXPECT_EQ(edit->SelLength(), 9);
  edit->Perform(EM_SETSEL, 50, 60);
  EXPECT_EQ(edit->SelStart(), 9) << "positions beyond the end stop at it";
  // The window's text and the control's Text are one: what a message sets is read through the
  // control, and GetWindowTextA reads it back.
  SendMessageA(edit->Handle(), WM_SETTEXT, 0, LPARAM("přes okno"));
  EXPECT_EQ(edit->Text(), "přes okno");
  char buffer[32];
  GetWindowTextA(edit->Handle(), buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "přes okno");
}

using Memos = ShownForm;

TEST_F(Memos, LinesEndInCrLfAndSaveAsWindows1250) {
  auto* memo = Add<TMemo>(10, 10, 300, 100);
  memo->Lines()->Add("řádek");
  memo->Lines()->Add("druhý");
  // Add ends each line with CR LF. The empty piece after the last one does not count as a line, so
  // Count is 2.
  EXPECT_EQ(memo->Text(), "řádek\r\ndruhý\r\n");
  EXPECT_EQ(memo->Lines()->Count(), 2);
  // The blank line goes between the two and the first is then deleted, which leaves the blank one
  // in front.
  memo->Lines()->Insert(1, "");
  memo->Lines()->Delete(0);
  EXPECT_EQ(memo->Lines()->Text(), "\r\ndruhý\r\n");
  memo->SetText("bez konce");
  EXPECT_EQ(memo->Lines()->Count(), 1);
  // The text has no line end, so Add must close the last line before it appends the new one.
  memo->Lines()->Add("ř");
  EXPECT_EQ(memo->Text(), "bez konce\r\nř\r\n");
  EXPECT_THROW(memo->Lines()->Delete(5), EStringListError);

  TempFolder tmp;
  memo->Clear();
  memo->Lines()->Add("ř");
  memo->Lines()->SaveToFile(tmp.name() + "/protokol.txt");
  // In Windows-1250 the letter is the single byte F8.
  EXPECT_EQ(FileBytes(tmp.path() / "protokol.txt"), "\xF8\r\n");
}

std::string WindowText(HWND hwnd) {
  // The length leaves out the terminating zero, so the buffer is one larger and is then cut to the
  // number of characters copied.
  std::string text(size_t(GetWindowTextLengthA(hwnd)) + 1, '\0');
  text.resize(size_t(GetWindowTextA(hwnd, text.data(), int(text.size()))));
  return text;
}

// A memo keeps its layout between changes and lays out again only what a
// change at the end touches, and a line added at the end is appended to its
// text and its window's text: one grown line by line (read between the
// additions, so the kept layout is used) must show exactly what a memo given
// the whole text at once shows — lines, display lines, widest line, the
// window's text.
TEST_F(Memos, AMemoGrownLineByLineShowsWhatTheWholeTextShows) {
  struct Case {
    const char* name;
    bool wrap;
    AnsiString start;  // the text before the lines are added
  };
  // The run of 90 letters has no space and is wider than the 150-pixel memo, so wrapping cannot
  // rely on spaces alone.
  AnsiString wide(90, 'W');
  wide += " ř ";
  wide += AnsiString(30, 'i');
  Show();
  // The last case passes its length, 8, because a plain literal would end at the zero byte after
  // "nul".
  for (const Case& c : {Case{"wrapped", true, wide}, Case{"unwrapped", false, "bez konce"},
                        Case{"lone line feeds are rewritten", true, "a\nb\r\nc"}, Case{"a last lone CR", false, "x\r"},
                        Case{"a zero byte ends the window's text", true, AnsiString("nul\0bajt", 8)}}) {
    SCOPED_TRACE(c.name);
    // Apart from the font size, all memos of a case are set up alike, so a difference can come
    // only from how the text got in.
    auto memo = [&](int fontSize) {
      auto* m = Add<TMemo>(10, 10, 150, 100);
      m->SetWordWrap(c.wrap);
      m->SetScrollBars(ssBoth);
      m->Font()->SetSize(fontSize);
      return m;
    };
    auto* grown = memo(8);
    // The same text given at once to a new memo shows the same.
    auto expectSame = [&](const char* when) {
      // The size is read at the time of the call, because the grown memo's font changes before the
      // last comparison.
      auto* whole = memo(grown->Font()->Size());
      whole->SetText(grown->Text());
      EXPECT_EQ(WindowText(grown->Handle()), WindowText(whole->Handle())) << when;
      EXPECT_EQ(grown->Lines()->Count(), whole->Lines()->Count()) << when;
      for (int i = 0; i < whole->Lines()->Count(); ++i)
        EXPECT_EQ(grown->Lines()->Strings(i), whole->Lines()->Strings(i)) << when;
      // The scroll ranges reveal the layout, which equal texts alone would not prove: where lines
      // wrapped and how wide the widest one is.
      for (int bar : {SB_VERT, SB_HORZ}) {
        SCROLLINFO a{}, b{};
        a.fMask = b.fMask = SIF_ALL;
        ASSERT_TRUE(GetScrollInfo(grown->Handle(), bar, &a));
        ASSERT_TRUE(GetScrollInfo(whole->Handle(), bar, &b));
        EXPECT_EQ(a.nMax, b.nMax) << when << (bar == SB_VERT ? ": display lines" : ": widest line");
      }
      whole->Free();
    };
    grown->SetText(c.start);
    for (int i = 0; i < 30; ++i) {
      const AnsiString line = i % 7 == 3 ? wide : "řádek " + std::to_string(i);
      grown->Lines()->Add(line);
      ASSERT_EQ(grown->Lines()->Strings(grown->Lines()->Count() - 1), line);
    }
    expectSame("grown");
    if (c.start == "a\nb\r\nc") {
      // Ten characters reach the first added line: three letters, three CR LF pairs and the first
      // letter of that line. The lone line feed has become CR LF, and the unended "c" has received
      // its own.
      EXPECT_EQ(grown->Text().substr(0, 10), "a\r\nb\r\nc\r\nř") << "added as a rewrite of the lines";
    }
    // A deletion in the middle shifts the lines behind it, so this change cannot be handled as an
    // addition at the end. The empty line is then added on top of the new layout.
    grown->Lines()->Delete(3);
    grown->Lines()->Add("");
    expectSame("after a change in the middle");
    // A new size makes the kept line widths and breaks stale. The line added next must not be
    // joined to a layout measured in the old font.
    grown->Font()->SetSize(14);
    grown->Lines()->Add("po změně písma");
    expectSame("after the font changed");
    grown->Free();
  }
}

TEST_F(Memos, EnterBreaksTheLineAndTheWheelAndScrollMessagesMoveTheView) {
  auto* memo = Add<TMemo>(10, 10, 300, 100);
  memo->SetScrollBars(ssVertical);
  Show();
  memo->SetFocus();
  Type("a");
  PressKey(VK_RETURN, "\r");
  Type("b");
  EXPECT_EQ(memo->Text(), "a\r\nb");
  // The first Backspace takes the "b", the second takes CR and LF together.
  PressKey(VK_BACK, "\b");
  PressKey(VK_BACK, "\b");
  Application->ProcessMessages();
  EXPECT_EQ(memo->Text(), "a") << "one Backspace takes the whole line end";

  for (int i = 0; i < 50; ++i) memo->Lines()->Add("line " + std::to_string(i));
  memo->Perform(WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(memo->TopLine(), 0);
  // One wheel notch towards the user moves the view down three lines.
  memo->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
  EXPECT_EQ(memo->TopLine(), 3);
  SCROLLINFO si;
  // The mask tells GetScrollInfo which fields to fill, so it is set before the call.
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(memo->Handle(), SB_VERT, &si));
  EXPECT_EQ(si.nPos, 3);
  // The "a" and the 50 added lines make a Count of 51. With the empty line there are 52 display
  // lines, numbered from 0, so the last is 51.
  EXPECT_EQ(si.nMax, memo->Lines()->Count());  // the empty line after the last CR LF counts for the view
  EXPECT_EQ(int(si.nPage), memo->VisibleLineCount());
  SCROLLBARINFO bar;
  ASSERT_TRUE(GetScrollBarInfo(memo->Handle(), OBJID_VSCROLL, &bar));
  EXPECT_EQ(bar.rgstate[0], 0u) << "shown and usable";
  // The bar lies inside the client area, with its right edge on the client's right edge.
  EXPECT_EQ(bar.rcScrollBar.Right, memo->ClientToScreen(Point(memo->ClientWidth(), 0)).X);
  const int thumbAfterWheel = bar.xyThumbTop;
  // The view has left the top, so the thumb no longer touches the upper arrow.
  EXPECT_GT(thumbAfterWheel, bar.dxyLineButton);
  // Position 1000 is far past the end. The last allowed top line is 52 less the number of visible
  // lines.
  memo->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1000), 0);
  EXPECT_EQ(memo->TopLine(), si.nMax + 1 - memo->VisibleLineCount()) << "the thumb stops at the last page";
  GetScrollBarInfo(memo->Handle(), OBJID_VSCROLL, &bar);
  // Thumb positions count from the start of the bar, so at the end of the range the thumb's lower
  // edge meets the lower arrow.
  EXPECT_EQ(bar.xyThumbBottom, bar.rcScrollBar.Bottom - bar.rcScrollBar.Top - bar.dxyLineButton);
  memo->SetScrollBars(ssNone);
  GetScrollBarInfo(memo->Handle(), OBJID_VSCROLL, &bar);
  EXPECT_TRUE(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE);
}

// Not wrapped, a line wider than the memo is read by scrolling sideways: the
// horizontal bar lies along the bottom beside the vertical one, counts the
// widest line in pixels, and its arrow, the scroll requests and its thumb
// move the view. Wrapped lines fit, so the bar is then idle.
TEST_F(Memos, AnUnwrappedLongLineScrollsSideways) {
  auto* memo = Add<TMemo>(10, 10, 300, 100);
  memo->SetWordWrap(false);
  memo->SetScrollBars(ssBoth);
  memo->Lines()->Add("krátký");
  AnsiString longLine(120, 'W');
  longLine += " konec";
  memo->Lines()->Add(longLine);
  Show();
  SCROLLINFO si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(memo->Handle(), SB_HORZ, &si));
  // The range is the widest line in pixels, here more than three pages of the view.
  EXPECT_GT(si.nMax + 1, int(si.nPage) * 3);
  EXPECT_EQ(si.nPos, 0);
  SCROLLBARINFO bar;
  ASSERT_TRUE(GetScrollBarInfo(memo->Handle(), OBJID_HSCROLL, &bar));
  EXPECT_EQ(bar.rgstate[0], 0u) << "shown and usable";
  const TPoint corner = memo->ClientToScreen(Point(memo->ClientWidth(), memo->ClientHeight()));
  // The bar is 16 pixels high and stops 16 short of the right edge, where the vertical bar stands.
  EXPECT_EQ(bar.rcScrollBar, Rect(corner.X - memo->ClientWidth(), corner.Y - 16, corner.X - 16, corner.Y));

  HeadlessClick(bar.rcScrollBar.Right - 8, bar.rcScrollBar.Top + 8);  // the right arrow
  Application->ProcessMessages();
  // One click on the arrow scrolls by 8 pixels.
  EXPECT_EQ(GetScrollPos(memo->Handle(), SB_HORZ), 8);
  memo->Perform(WM_HSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(GetScrollPos(memo->Handle(), SB_HORZ), si.nMax + 1 - int(si.nPage)) << "the end of the line in view";
  GetScrollBarInfo(memo->Handle(), OBJID_HSCROLL, &bar);
  EXPECT_EQ(bar.xyThumbBottom, bar.rcScrollBar.Right - bar.rcScrollBar.Left - bar.dxyLineButton);
  // The thumb dragged back to the start.
  const int thumbY = bar.rcScrollBar.Top + 8, thumbX = bar.rcScrollBar.Left + bar.xyThumbTop + 2;
  // The point is two pixels past the thumb's left edge and halfway down the bar, so the press
  // grabs the thumb.
  HeadlessMouseMove(thumbX, thumbY);
  HeadlessMouseDown(thumbX, thumbY);
  // The bar's left edge is further left than the thumb can go, so the position has to stop at 0.
  HeadlessMouseMove(bar.rcScrollBar.Left, thumbY);
  HeadlessMouseUp(bar.rcScrollBar.Left, thumbY);
  Application->ProcessMessages();
  EXPECT_EQ(GetScrollPos(memo->Handle(), SB_HORZ), 0);

  // Scrolled to the end first, so that turning wrapping on has a position to reset.
  memo->Perform(WM_HSCROLL, SB_BOTTOM, 0);
  memo->SetWordWrap(true);
  GetScrollBarInfo(memo->Handle(), OBJID_HSCROLL, &bar);
  // The bar is disabled but not hidden, because ssBoth still asks for it.
  EXPECT_EQ(bar.rgstate[0], DWORD(STATE_SYSTEM_UNAVAILABLE));
  EXPECT_EQ(GetScrollPos(memo->Handle(), SB_HORZ), 0);
}

using CheckLists = ShownForm;

TEST_F(CheckLists, OnClickCheckFiresForTheUsersChangesOnly) {
  auto* list = Add<TCheckListBox>(10, 10, 200, 120);
  for (const char* t : {"zakaznici", "objednavky", "faktury"}) list->Items()->Add(t);
  int clicks = 0, checks = 0;
  list->OnClickCheck = [&](TObject*) { ++checks; };
  list->OnClick = [&](TObject*) { ++clicks; };
  Show();

  list->SetChecked(0, true);
  EXPECT_TRUE(list->Checked(0));
  EXPECT_EQ(checks, 0) << "a change from code is not announced";

  const TRect item1 = list->ItemRect(1);
  // Five pixels from the item's left edge is inside the check column; the later click at 60 is on
  // the text.
  const TPoint inColumn = list->ClientToScreen(Point(item1.Left + 5, item1.Top + 5));
  HeadlessClick(inColumn.X, inColumn.Y);
  Application->ProcessMessages();
  // A click in the column does two things at once: it toggles the check and selects the item, so
  // each handler has run once.
  EXPECT_TRUE(list->Checked(1));
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(list->ItemIndex(), 1);
  EXPECT_EQ(clicks, 1);

  const TPoint onText = list->ClientToScreen(Point(item1.Left + 60, item1.Top + 5));
  HeadlessClick(onText.X, onText.Y);
  Application->ProcessMessages();
  EXPECT_TRUE(list->Checked(1)) << "a click on the text only selects";
  EXPECT_EQ(checks, 1);

  // Space toggles the selected item, number 1, and counts as the user's change just as a click
  // does.
  PressKey(VK_SPACE, " ");
  Application->ProcessMessages();
  EXPECT_FALSE(list->Checked(1));
  EXPECT_EQ(checks, 2);

  // Disabled items stay as they are; the state moves with its item.
  list->SetItemEnabled(2, false);
  // Down selects the disabled item 2, so the Space that follows has to leave it unchecked.
  PressKey(VK_DOWN);
  PressKey(VK_SPACE, " ");
  Application->ProcessMessages();
  EXPECT_FALSE(list->Checked(2));
  list->Items()->Delete(0);
  // The former items 1 and 2 are now 0 and 1: the unchecked one comes first, and the disabled one
  // is still disabled.
  EXPECT_FALSE(list->Checked(0));
  EXPECT_FALSE(list->ItemEnabled(1));
}

TEST_F(CheckLists, OwnerDrawingGetsEveryVisibleItemAfterTheCheckColumn) {
  auto* list = Add<TCheckListBox>(10, 10, 200, 60);
  for (int i = 0; i < 10; ++i) list->Items()->Add("t" + std::to_string(i));
  list->SetStyle(lbOwnerDrawFixed);
  std::vector<int> drawn;
  list->OnDrawItem = [&](TWinControl*, int index, TRect rect, TOwnerDrawState) {
    drawn.push_back(index);
    // The check column is left out of the rectangle handed to the handler. Checking it here covers
    // each item that is drawn.
    EXPECT_EQ(rect.Left, TCheckListBox::GetCheckWidth());
  };
  Show();
  // Carries out pending painting now, so the list of drawn items is complete before it is counted.
  list->Update();
  // Rounds up so that a partly visible last item counts: a height of 56 with items of 16 gives (56
  // + 15) / 16, which is 4.
  const int visible = (list->ClientHeight() + list->ItemHeight() - 1) / list->ItemHeight();
  ASSERT_EQ(int(drawn.size()), visible);
  EXPECT_EQ(drawn.front(), 0);
  list->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
  EXPECT_EQ(list->TopIndex(), 3);
  EXPECT_EQ(GetScrollPos(list->Handle(), SB_VERT), 3);
  SCROLLBARINFO bar;
  ASSERT_TRUE(GetScrollBarInfo(list->Handle(), OBJID_VSCROLL, &bar));
  EXPECT_EQ(bar.rgstate[0], 0u);
  while (list->Count() > 2) list->Items()->Delete(0);
  GetScrollBarInfo(list->Handle(), OBJID_VSCROLL, &bar);
  EXPECT_TRUE(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE) << "two items fit: no bar";
  // The top index was 3, which would lie past the end with two items left, so the list goes back
  // to the start.
  EXPECT_EQ(list->TopIndex(), 0);
}

using Menus = ShownForm;

TEST_F(Menus, PopupMeasuresAndDrawsEveryItemAndReturnsTheClickedOne) {
  auto* menu = new TPopupMenu(form);
  std::vector<std::string> measured, drawn;
  TMenuItem* items[3];
  const char* captions[] = {"&Otevřít", "-", "&Konec"};
  for (int i = 0; i < 3; ++i) {
    items[i] = new TMenuItem(form);
    items[i]->SetCaption(captions[i]);
    // The index is captured by value, because the handler runs after the loop variable has gone
    // on.
    items[i]->OnMeasureItem = [&, i](TObject*, TCanvas*, int& w, int& h) {
      measured.push_back(captions[i]);
      w = 120;
      h = i == 1 ? 6 : 24;
    };
    items[i]->OnDrawItem = [&, i](TObject*, TCanvas* c, TRect r, bool) {
      drawn.push_back(captions[i]);
      c->FillRect(r);
    };
    menu->Items()->Add(items[i]);
  }
  int clicked = 0;
  items[2]->OnClick = [&](TObject*) { ++clicked; };
  Show();

  // The third item starts below 24 + 6 pixels of the first two.
  const int x = 300, y = 100;
  // Queued before Popup, which takes its input from the queue. The sum is y 142, beyond the first
  // two items and inside the third.
  HeadlessClick(x + 20, y + 2 + 24 + 6 + 10);
  EXPECT_EQ(menu->Popup(x, y), items[2]);
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(measured, (std::vector<std::string>{"&Otevřít", "-", "&Konec"}));
  // Drawing comes in whole passes over the three items. The number of passes is left open, since
  // the menu may be drawn more than once.
  EXPECT_EQ(drawn.size() % 3, 0u);
  EXPECT_GE(drawn.size(), 3u);

  // Keys: Down skips the line, Enter chooses; a letter chooses at once; Esc
  // and a click outside dismiss.
  PressKey(VK_DOWN);
  // The first Down lands on the first item, the second passes over the line to the third.
  PressKey(VK_DOWN);
  PressKey(VK_RETURN, "\r");
  EXPECT_EQ(menu->Popup(x, y), items[2]);
  PressKey('O', "o");
  EXPECT_EQ(menu->Popup(x, y), items[0]);
  PressKey(VK_ESCAPE, "\x1b");
  EXPECT_EQ(menu->Popup(x, y), nullptr);
  HeadlessClick(10, 10);
  EXPECT_EQ(menu->Popup(x, y), nullptr);
  // One click came from the mouse and one from Enter. The letter chose the first item, which has
  // no handler, and the dismissals click nothing.
  EXPECT_EQ(clicked, 2);
}

TEST_F(Menus, ShortcutsOfTheFormsMenuAndTheirText) {
  auto* menu = new TMainMenu(form);
  auto* file = new TMenuItem(form);
  file->SetCaption("&Soubor");
  auto* save = new TMenuItem(form);
  save->SetCaption("&Uložit");
  save->SetShortCut(ShortCut('S', ssCtrl));
  file->Add(save);
  menu->Items()->Add(file);
  form->SetMenu(menu);
  auto* edit = Add<TEdit>(10, 10, 100, 22);
  int saved = 0;
  save->OnClick = [&](TObject*) { ++saved; };
  Show();
  // The edit holds the focus, so the shortcut has to reach the form's menu although the key goes
  // to another control.
  edit->SetFocus();
  Chord('S', VK_CONTROL);
  EXPECT_EQ(saved, 1);
  // A disabled item keeps its shortcut, but pressing it runs nothing.
  save->SetEnabled(false);
  Chord('S', VK_CONTROL);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(ShortCutToText(save->ShortCut()), "Ctrl+S");
  // Function keys have consecutive codes, so F5 is four after F1.
  EXPECT_EQ(TextToShortCut("Shift+F5"), ShortCut(VK_F1 + 4, ssShift));
  EXPECT_EQ(TextToShortCut("nonsense"), 0);
  // Find ignores both the ampersand and the letter case.
  EXPECT_EQ(menu->Items()->Find("soubor"), file);
  EXPECT_EQ(GetHotkey("&Uložit"), 'U');
  // A doubled ampersand stands for the character itself and marks no hotkey.
  EXPECT_EQ(GetHotkey("A && B"), 0);
  // Detached before it is freed, so the form is not left pointing at a dead menu.
  form->SetMenu(nullptr);
  menu->Free();
  EXPECT_EQ(form->Menu(), nullptr);
}

TEST_F(Menus, AFormsMainMenuShowsAsABarUnderTheCaption) {
  auto* menu = new TMainMenu(form);
  auto* file = new TMenuItem(form);
  file->SetCaption("&Soubor");
  auto* quit = new TMenuItem(form);
  quit->SetCaption("&Konec");
  file->Add(quit);
  menu->Items()->Add(file);
  int quits = 0;
  quit->OnClick = [&](TObject*) { ++quits; };
  Show();
  const int plain = form->ClientHeight();
  form->SetMenu(menu);
  // The outer size stays the same, so the band takes its height from the client area.
  EXPECT_EQ(form->ClientHeight(), plain - GetSystemMetrics(SM_CYMENU));

  // A click on the entry drops the submenu down; Alt and its letter do the same.
  const TPoint entry = form->ClientToScreen(Point(12, -GetSystemMetrics(SM_CYMENU) / 2));
  EXPECT_EQ(SendMessageA(form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(entry.X, entry.Y)), HTMENU);
  HeadlessClick(entry.X, entry.Y);
  // The click opens the submenu, Down goes to its only item and Enter chooses it. The keys are
  // queued beforehand, for the submenu to take while it is open.
  PressKey(VK_DOWN);
  PressKey(VK_RETURN, "\r");
  Application->ProcessMessages();
  EXPECT_EQ(quits, 1);
  HeadlessKeyDown(VK_MENU);
  PressKey('S', "s");
  HeadlessKeyUp(VK_MENU);
  // Pressed without Alt, because the submenu is open by then and takes the plain letter.
  PressKey('K', "k");
  Application->ProcessMessages();
  EXPECT_EQ(quits, 2);

  // Without items, or without the menu, the band goes.
  file->SetVisible(false);
  EXPECT_EQ(form->ClientHeight(), plain);
  // Visible again, so that the next check is about removing the menu and not about its hidden
  // entry.
  file->SetVisible(true);
  form->SetMenu(nullptr);
  EXPECT_EQ(form->ClientHeight(), plain);
}

TEST_F(Menus, ToolBarButtonsOfMenuItemsDropTheirSubmenuDown) {
  auto* bar = Add<TToolBar>(0, 0, 400, 24);
  bar->SetShowCaptions(true);
  bar->SetFlat(true);
  auto* file = new TMenuItem(form);
  file->SetCaption("&Soubor");
  auto* quit = new TMenuItem(form);
  quit->SetCaption("&Konec");
  file->Add(quit);
  int quits = 0;
  quit->OnClick = [&](TObject*) { ++quits; };
  auto* help = new TMenuItem(form);
  help->SetCaption("&Nápověda");
  int helps = 0;
  help->OnClick = [&](TObject*) { ++helps; };
  TToolButton* buttons[2];
  int index = 0;
  for (TMenuItem* item : {file, help}) {
    auto* b = new TToolButton(form);
    b->SetParent(bar);
    b->SetAutoSize(true);
    // The button takes its caption from the menu item, and with automatic size its width follows
    // that caption.
    b->SetMenuItem(item);
    buttons[index++] = b;
  }
  std::vector<std::pair<TToolButton*, TCustomDrawState>> drawn;
  bar->OnCustomDrawButton = [&](TToolBar*, TToolButton* b, TCustomDrawState state, bool& defaultDraw) {
    drawn.emplace_back(b, state);
    // Leaves the normal drawing to the bar; the handler only records what was drawn.
    defaultDraw = true;
  };
  Show();
  EXPECT_EQ(bar->ButtonCount(), 2);
  EXPECT_EQ(buttons[0]->Caption(), "&Soubor");
  EXPECT_EQ(buttons[1]->Left(), buttons[0]->Left() + buttons[0]->Width()) << "buttons stand in the menu's order";

  // Pressing the first button drops its submenu; the chosen item is clicked.
  const TPoint under = buttons[0]->ClientToScreen(Point(10, buttons[0]->Height() + 10));
  ClickOn(buttons[0]);
  // Queued behind the press on the button, so it arrives when the submenu is already open.
  HeadlessClick(under.X, under.Y);
  Application->ProcessMessages();
  EXPECT_EQ(quits, 1);
  // A button without sub-items clicks its item; Alt and a letter do the same.
  ClickOn(buttons[1]);
  Application->ProcessMessages();
  EXPECT_EQ(helps, 1);
  // With no active control, Alt and the letter have to find their button without the help of the
  // focus.
  form->SetActiveControl(nullptr);
  HeadlessKeyDown(VK_MENU);
  PressKey('N', "n");
  HeadlessKeyUp(VK_MENU);
  Application->ProcessMessages();
  EXPECT_EQ(helps, 2);

  // The pointer over a button makes it hot for the drawing handler.
  drawn.clear();
  const TPoint over = CentreOf(buttons[1]);
  HeadlessMouseMove(over.X, over.Y);
  Application->ProcessMessages();
  bar->Update();
  EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                          [&](auto& d) { return d.first == buttons[1] && (d.second & cdsHot); }));
}

using Controls = ShownForm;

TEST_F(Controls, GraphicChildrenGetTheirClicksAndAlignedChildrenFillTheirParent) {
  auto* panel = Add<TPanel>(0, 0, 100, 40);
  // Alignment keeps the panel's height of 40 and replaces its width with the form's. The second
  // panel's 10 by 10 gives way entirely to the space left below.
  panel->SetAlign(alTop);
  // An image has no window of its own, so its clicks arrive at the panel's window, which must pass
  // them on.
  auto* image = new TImage(form);
  image->SetParent(panel);
  image->SetBounds(10, 5, 30, 30);
  auto* rest = Add<TPanel>(0, 0, 10, 10);
  rest->SetAlign(alClient);
  int clicks = 0;
  image->OnClick = [&](TObject*) { ++clicks; };
  Show();
  EXPECT_EQ(panel->Width(), form->ClientWidth());
  EXPECT_EQ(rest->BoundsRect(), Rect(0, 40, form->ClientWidth(), form->ClientHeight()));
  ClickOn(image);
  Application->ProcessMessages();
  EXPECT_EQ(clicks, 1);
  image->Free();  // the panel forgets the child it held
  // This point lies where the image was, 10 to 40 across and 5 to 35 down, so a panel still
  // holding the freed child would send it the click.
  const TPoint p = panel->ClientToScreen(Point(20, 20));
  HeadlessClick(p.X, p.Y);
  Application->ProcessMessages();
  form->SetBounds(50, 50, 500, 300);
  Application->ProcessMessages();
  EXPECT_EQ(rest->Width(), form->ClientWidth());
}

TEST_F(Controls, PaintToDrawsTheControlWithItsGraphicChildrenIntoAnyDC) {
  auto* panel = Add<TPanel>(10, 10, 60, 40);
  // Without a bevel the panel's own colour reaches its edge, where the first pixel is read.
  panel->SetBevelOuter(bvNone);
  panel->SetColor(clRed);
  auto* label = new TLabel(form);
  label->SetParent(panel);
  // Turned off so that the empty caption cannot shrink the label.
  label->SetAutoSize(false);
  label->SetBounds(30, 0, 30, 40);
  label->SetColor(clBlue);
  label->SetCaption("");
  Show();
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(80, 60, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // Drawn with an offset of 5, so pixel 6, 6 is the panel's 1, 1, and 40, 20 is its 35, 15, inside
  // the label that starts at 30.
  panel->PaintTo(dc, 5, 5);
  EXPECT_EQ(GetPixel(dc, 6, 6), COLORREF(clRed));
  EXPECT_EQ(GetPixel(dc, 40, 20), COLORREF(clBlue)) << "the label, drawn at its place inside the panel";
  // A bitmap must leave its device context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);

  // What lies under a point, who holds the mouse, and messages to every child.
  EXPECT_EQ(FindDragTarget(label->ClientToScreen(Point(5, 5)), false), label);
  EXPECT_EQ(FindDragTarget(panel->ClientToScreen(Point(5, 5)), false), panel);
  label->SetMouseCapture(true);
  EXPECT_TRUE(label->MouseCapture());
  form->SendCancelMode(nullptr);
  EXPECT_FALSE(label->MouseCapture());
  std::vector<TControl*> heard;
  for (TControl* c : {static_cast<TControl*>(label), static_cast<TControl*>(Add<TEdit>(100, 10, 50, 20))})
    c->OnMouseEnter = [&heard, c](TObject*) { heard.push_back(c); };
  TMessage enter{CM_MOUSEENTER, 0, 0, 0};
  // A broadcast goes one level down. The form reaches the edit but not the label inside the panel,
  // which hears the panel's own broadcast; a deeper one would make the count 3.
  form->Broadcast(enter);
  panel->Broadcast(enter);
  EXPECT_EQ(heard.size(), 2u) << "the form's direct children and the panel's own";

  // A size below zero is none, before and after the window exists.
  auto* flat = Add<TPanel>(5, 5, -5, -7);
  // Bounds takes a width and a height, so the position stays and both negative sizes become 0.
  EXPECT_EQ(flat->BoundsRect(), Bounds(5, 5, 0, 0));
  flat->SetBounds(5, 5, -1, 10);
  EXPECT_EQ(flat->BoundsRect(), Bounds(5, 5, 0, 10));
}

TEST_F(Controls, AnchoredControlsFollowTheirSidesOnceTheFormIsBuilt) {
  TFormLoader load(form);
  load.Set(form, "ClientWidth", "600");
  load.Set(form, "ClientHeight", "400");
  auto* button = load.Create<TButton>("Run", form);
  button->SetBounds(500, 360, 80, 27);
  button->SetAnchors(akRight | akBottom);
  auto* memo = load.Create<TMemo>("Log", form);
  memo->SetBounds(10, 10, 580, 300);
  memo->SetAnchors(akLeft | akTop | akRight);
  // From here on the anchors apply. In the finished 600 by 400 area the button ends 20 pixels from
  // the right and 13 from the bottom, the distances it then keeps.
  load.Finish();
  EXPECT_EQ(form->ClientWidth(), 600);
  EXPECT_EQ(button->BoundsRect(), Bounds(500, 360, 80, 27)) << "the size reached by building moves nothing";
  Show();
  form->SetBounds(form->Left(), form->Top(), form->Width() + 100, form->Height() + 50);
  Application->ProcessMessages();
  // Tied to the right and bottom only, the button moves by the full growth of 100 and 50 and keeps
  // its size.
  EXPECT_EQ(button->BoundsRect(), Bounds(600, 410, 80, 27));
  // Tied to both left and right, the memo stretches by 100; without a bottom anchor its height
  // stays at 300.
  EXPECT_EQ(memo->BoundsRect(), Bounds(10, 10, 680, 300));
  // The form's minimum size holds when the window is sized.
  form->Constraints()->SetMinWidth(300);
  MINMAXINFO info{};
  // A window is asked for its limits with this message before it is sized, so the answer shows the
  // minimum in force.
  form->Perform(WM_GETMINMAXINFO, 0, LPARAM(&info));
  EXPECT_EQ(info.ptMinTrackSize.X, 300);
}

}  // namespace
