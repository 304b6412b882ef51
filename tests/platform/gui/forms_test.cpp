// The component framework: the form-building protocol with its reference
// fix-ups and Loaded order, properties by name, free notifications, modal
// forms and their dialog keys, and hints.
#include <gtest/gtest.h>

#include "platform/gui/collections.h"
#include "platform/gui/dialogs.h"
#include "platform/gui/edits.h"
#include "platform/rtl/text.h"
#include "platform/gui/form_loader.h"
#include "platform/gui/std_controls.h"
#include "platform/gui/timer.h"
#include "platform/rtl/clock.h"
#include "tests/platform/gui/comp_test_support.h"

namespace {

// A component that records, when it is loaded, what it saw.
class TProbe : public TComponent {
public:
  explicit TProbe(TComponent* owner) : TComponent(owner) {}
  double Ratio() const { return ratio_; }
  void SetRatio(double v) { ratio_ = v; }
  Variant Extra() const { return extra_; }
  void SetExtra(const Variant& v) { extra_ = v; }
  double ratio_ = 0;
  Variant extra_;
  TComponent* Buddy() const { return buddy_; }
  // The old buddy is told to drop this probe before the pointer is overwritten, as afterwards
  // there would be no way to reach it. Setting the same buddy again removes and re-adds the
  // registration, and null just clears the reference.
  void SetBuddy(TComponent* buddy) {
    if (buddy_) buddy_->RemoveFreeNotification(this);
    buddy_ = buddy;
    if (buddy) buddy->FreeNotification(this);
  }
  // One log shared by all probes and kept for the whole process, so a test that compares it must
  // clear it first.
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }

protected:
  // Writes its entry before the inherited call, so it records the state on arrival. A probe named
  // A with buddy C that still has csLoading gives "A->C loading"; one without a buddy leaves out
  // the arrow part.
  void Loaded() override {
    Log().push_back(Name() + (buddy_ ? "->" + buddy_->Name() : "") + (InState(csLoading) ? " loading" : ""));
    TComponent::Loaded();
  }
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    // Only the pointer is compared, as the component in c is on its way out. Without this, Buddy
    // would keep pointing at freed memory.
    if (op == opRemove && c == buddy_) buddy_ = nullptr;
  }

private:
  TComponent* buddy_ = nullptr;
};

// Both registrations are needed: the property table lets a loader find "Buddy" by its text, and
// the class entry lets CreateByClassName make a probe. More than one test calls this, so repeating
// it in one process has to work.
void RegisterProbe() {
  RegisterProps<TProbe>("TProbe", {RefProp("Buddy", &TProbe::Buddy, &TProbe::SetBuddy),
                                   FloatProp("Ratio", ftDouble, &TProbe::Ratio, &TProbe::SetRatio),
                                   VariantProp("Extra", &TProbe::Extra, &TProbe::SetExtra)});
  RegisterClass<TProbe>("TProbe");
}

TEST(FormLoader, ReferencesAreFixedUpBeforeLoadedWhichRunsInCreationOrder) {
  RegisterProbe();
  TProbe::Log().clear();
  TForm* form = new TForm(nullptr);
  form->SetName("Form1");
  {
    TFormLoader load(form);
    // The first probe refers to one created after it.
    TComponent* a = load.CreateByClassName("TProbe", "A");
    // C does not exist yet, so only its name can be noted here; Finish looks it up once all
    // components have been created.
    load.Ref(a, "Buddy", "C");
    TComponent* b = load.Create<TProbe>("B");
    load.Ref(b, "Buddy", "A");
    load.Create<TProbe>("C");
    EXPECT_TRUE(a->InState(csLoading));
    EXPECT_EQ(static_cast<TProbe*>(a)->Buddy(), nullptr);  // not before the fix-up
    load.Finish();
    EXPECT_FALSE(a->InState(csLoading));
    EXPECT_FALSE(form->InState(csLoading));
  }
  // Each saw its reference and was still loading when told.
  EXPECT_EQ(TProbe::Log(), (std::vector<std::string>{"A->C loading", "B->A loading", "C loading"}));

  // Freeing a referenced component clears the reference.
  auto* a = static_cast<TProbe*>(form->FindComponent("A"));
  // Freeing C reaches A's Notification with opRemove, the one place besides SetBuddy that changes
  // the pointer.
  form->FindComponent("C")->Free();
  EXPECT_EQ(a->Buddy(), nullptr);
  form->Free();
}

TEST(FormLoader, PropertiesByNameAndTheirErrors) {
  TForm* form = new TForm(nullptr);
  TFormLoader load(form);
  auto* label = load.Create<TLabel>("Label1", form);
  auto* panel = load.Create<TPanel>("Panel1", form);
  load.Set(label, "Caption", "Žluťoučký kůň");
  load.Set(label, "alignment", "taCenter");  // names are matched without regard to case
  load.Set(panel, "Align", "alTop");
  load.Set(panel, "Height", "40");
  // The error type tells the two kinds of mistake apart: EPropertyError for a property that is
  // unknown, cannot be set from text or has no such enumeration name, EConvertError for a
  // malformed number.
  EXPECT_THROW(load.Set(label, "Font", ""), EPropertyError) << "an owned object is not set from text";
  EXPECT_THROW(load.Set(label, "Nothing", "1"), EPropertyError);
  EXPECT_THROW(load.Set(label, "Alignment", "taNowhere"), EPropertyError);
  EXPECT_THROW(load.Set(panel, "Height", "4x"), EConvertError);
  // The refused calls do not spoil the load. Finish still succeeds, and the label keeps taCenter
  // after the failed "taNowhere".
  load.Finish();
  EXPECT_EQ(label->Caption(), "Žluťoučký kůň");
  EXPECT_EQ(label->Alignment(), taCenter);
  EXPECT_EQ(GetEnumProp(panel, "Align"), "alTop");
  EXPECT_EQ(GetStrProp(label, "Caption"), "Žluťoučký kůň");
  SetStrProp(label, "Caption", "Text");
  EXPECT_EQ(label->Text(), "Text");
  // Blanks between set members are accepted on the way in, but the text read back below has none.
  SetSetProp(label->Font(), "Style", "[fsBold, fsItalic]");
  EXPECT_EQ(label->Font()->Style(), TFontStyles(fsBold | fsItalic));
  EXPECT_EQ(GetSetProp(label->Font(), "Style"), "[fsBold,fsItalic]");
  EXPECT_THROW(SetObjectProp(form, "ActiveControl", label), EPropertyError) << "a label is no windowed control";
  form->Free();
}

TEST(FormLoader, FloatCharAndVariantPropertiesAndTheKindsOfAList) {
  RegisterProbe();
  TForm* form = new TForm(nullptr);
  TFormLoader load(form);
  auto* probe = load.Create<TProbe>("P");
  auto* edit = load.Create<TEdit>("E", form);
  load.Set(probe, {{"Ratio", "2.5"}, {"Extra", "text"}});
  // Only the first character of the text counts for a character property, so "*x" gives '*'.
  load.Set(edit, "PasswordChar", "*x");
  EXPECT_THROW(load.Set(probe, "Ratio", "2,5"), EConvertError) << "numbers in builders use a dot";
  load.Finish();
  // Still 2.5, since the refused "2,5" left the earlier value in place.
  EXPECT_DOUBLE_EQ(GetFloatProp(probe, "Ratio"), 2.5);
  EXPECT_EQ(probe->Extra().AsString(), "text");
  EXPECT_EQ(edit->PasswordChar(), '*');
  EXPECT_EQ(GetOrdProp(edit, "PasswordChar"), '*');
  EXPECT_THROW(GetStrProp(probe, "Ratio"), EPropertyError) << "a float is not read as a string";

  // Lists are sorted by name and keep only the kinds asked for.
  const std::vector<PPropInfo> strings = GetPropList(edit, (1u << tkLString));
  // Stops here on an empty list, because both loops below would then pass without checking
  // anything.
  ASSERT_FALSE(strings.empty());
  // Strictly less than zero, so a name listed twice fails as well as one out of order.
  for (size_t i = 1; i < strings.size(); ++i) EXPECT_LT(CompareText(strings[i - 1]->Name, strings[i]->Name), 0);
  for (PPropInfo p : strings) EXPECT_EQ(p->Kind, tkLString);
  // The lookup ignores case, but the entry found carries the spelling the property was declared
  // with.
  EXPECT_EQ(GetPropInfo(edit, "text")->Name, "Text");
  EXPECT_EQ(GetPropInfo(nullptr, "Text"), nullptr);
  EXPECT_NE(GetClass("tedit"), nullptr);
  EXPECT_THROW(FindClass("TNothing"), EClassNotFound);
  form->Free();
}

// A form class with its builder, as a program's windows are made.
class TBuiltForm : public TForm {
public:
  // The handlers are set before the loader runs, so showing too early would be recorded too.
  // OnShow reads label, which has no initial value, so it relies on the label having been created
  // by then.
  explicit TBuiltForm(TComponent* owner) : TForm(owner) {
    OnCreate = [this](TObject*) { events.push_back("create"); };
    OnShow = [this](TObject*) { events.push_back(std::string("show, label ") + (label->InState(csLoading) ? "loading" : "loaded")); };
    TFormLoader load(this);
    label = load.Create<TLabel>("Label1", this);
    // Visible is set while the form is still being built, before the label has its caption. The
    // showing has to be put off until loading is over and OnCreate has run.
    load.Set(this, {{"Visible", "True"}, {"Caption", "Okno"}});
    load.Set(label, "Caption", "Text");
    load.Finish();
  }
  TLabel* label;
  std::vector<std::string> events;
};

TEST(FormLoader, AFormBuiltVisibleShowsAfterOnCreate) {
  TBuiltForm* form = nullptr;
  Application->CreateForm(form);
  EXPECT_EQ(form->events, (std::vector<std::string>{"create", "show, label loaded"}));
  EXPECT_TRUE(form->Showing());
  EXPECT_EQ(Application->MainForm(), form);
  form->Free();
}

TEST(FormLoader, AReferenceToNothingFailsAndLeavesNothingLoading) {
  TForm* form = new TForm(nullptr);
  // Declared outside the block so that its state can be checked after the loader has gone out of
  // scope.
  TPanel* panel = nullptr;
  {
    TFormLoader load(form);
    panel = load.Create<TPanel>("Panel1", form);
    load.Ref(panel, "PopupMenu", "Missing");
    EXPECT_THROW(load.Finish(), EPropertyError);
  }
  EXPECT_FALSE(panel->InState(csLoading));
  EXPECT_FALSE(form->InState(csLoading));
  form->Free();
}

// A focusable control that is not a button, so Enter goes to the default button.
class TFocusBox : public TCustomControl {
public:
  explicit TFocusBox(TComponent* owner) : TCustomControl(owner) { SetTabStop(true); }
};

// A form with one focus box and three buttons, each ending the modal loop with its own result, so
// the result tells which button was pressed. Enter leads to yes and Esc to no; other is neither
// default nor cancel, so it needs a click, the focus or its letter.
struct ModalFixture : ::testing::Test {
  void SetUp() override {
    form = new TForm(nullptr);
    form->SetBounds(200, 150, 320, 200);
    // Creation order is also the tab order the tests count on: box, yes, no, other.
    box = Add<TFocusBox>(10, 10);
    yes = Add<TButton>(10, 100);
    yes->SetModalResult(mrYes);
    yes->SetDefault(true);
    no = Add<TButton>(100, 100);
    no->SetModalResult(mrNo);
    no->SetCancel(true);
    other = Add<TButton>(190, 100);
    other->SetModalResult(mrRetry);
    form->SetActiveControl(box);
  }
  void TearDown() override { form->Free(); }
  template <class T>
  T* Add(int x, int y) {
    // The form is both owner and parent: as owner it frees the control in TearDown, as parent it
    // displays it.
    T* c = new T(form);
    c->SetParent(form);
    c->SetBounds(x, y, 75, 25);
    return c;
  }
  // A screen point of the frame's close button.
  TPoint CloseButton() {
    RECT r;
    GetWindowRect(form->Handle(), &r);
    // Asks the window itself where its close button is instead of computing it from frame sizes.
    // The scan covers the top 30 rows and goes left from the right edge, starting at Right - 1
    // because Right lies just outside the window. WM_NCHITTEST takes screen coordinates, which is
    // what GetWindowRect gives.
    for (int y = r.Top; y < r.Top + 30; ++y)
      for (int x = r.Right - 1; x > r.Right - 60; --x)
        if (SendMessageA(form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) return Point(x, y);
    // ADD_FAILURE records the failure and carries on; a fatal ASSERT cannot be used in a function
    // that returns a value.
    ADD_FAILURE() << "no close button";
    return Point(0, 0);
  }
  TForm* form;
  TFocusBox* box;
  TButton *yes, *no, *other;
};

TEST_F(ModalFixture, ButtonsAndTheCloseButtonEndTheLoopWithTheirResult) {
  EXPECT_EQ(ShowModalWith(form, [&] { ClickOn(other); }), mrRetry);
  // Closing a modal form hides it without freeing it, so the same form can be shown again below.
  EXPECT_FALSE(form->Visible());
  EXPECT_EQ(ShowModalWith(form, [&] {
              const TPoint p = CloseButton();
              HeadlessClick(p.X, p.Y);
            }),
            mrCancel);
  // A form that refuses to close keeps the loop going.
  int asked = 0;
  // Refuses the first request and allows the second: the click on yes makes asked 1 and the loop
  // goes on, the click on no makes it 2 and the form closes with mrNo.
  form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
  EXPECT_EQ(ShowModalWith(form, [&] {
              ClickOn(yes);
              ClickOn(no);
            }),
            mrNo);
  EXPECT_EQ(asked, 2);
}

TEST_F(ModalFixture, EnterAndEscReachTheDefaultAndCancelButtons) {
  EXPECT_EQ(ShowModalWith(form, [] { PressKey(VK_RETURN, "\r"); }), mrYes);
  EXPECT_EQ(ShowModalWith(form, [] { PressKey(VK_ESCAPE, "\x1b"); }), mrNo);
  // With a button focused, Enter presses that one; Tab moves the focus on.
  form->SetActiveControl(box);
  // Three Tabs go from box to yes, no and other, so Enter gives mrRetry and not the default
  // button's mrYes.
  EXPECT_EQ(ShowModalWith(form, [] {
              for (int i = 0; i < 3; ++i) PressKey(VK_TAB, "\t");
              PressKey(VK_RETURN, "\r");
            }),
            mrRetry);
}

// A button's "&" letter presses it with Alt, or alone while a button has the
// focus; alone it stays the focused control's own character.
TEST_F(ModalFixture, AltAndTheAmpersandLetterPressTheButton) {
  other->SetCaption("&Help");
  // Alt is held down around the letter and released afterwards, so that later key presses count as
  // plain ones.
  const auto altH = [] {
    HeadlessKeyDown(VK_MENU);
    PressKey('H', "h");
    HeadlessKeyUp(VK_MENU);
  };
  EXPECT_EQ(ShowModalWith(form, altH), mrRetry);
  form->SetActiveControl(box);
  // The plain H must not close the form, so Esc is needed to end the loop. A result of mrNo shows
  // that H pressed nothing; mrRetry would mean it had reached the button.
  EXPECT_EQ(ShowModalWith(form, [] {
              PressKey('H', "h");
              PressKey(VK_ESCAPE, "\x1b");
            }),
            mrNo);
  form->SetActiveControl(yes);
  EXPECT_EQ(ShowModalWith(form, [] { PressKey('H', "h"); }), mrRetry);
  other->SetEnabled(false);
  form->SetActiveControl(box);
  // A disabled button ignores its letter even with Alt, so again it is Esc that ends the loop.
  EXPECT_EQ(ShowModalWith(form, [&] {
              altH();
              PressKey(VK_ESCAPE, "\x1b");
            }),
            mrNo);
}

TEST(Hints, AppearAfterTheHintPauseOnlyOnControlsThatShowThem) {
  // Time now moves only when the test advances it, so the pause can be checked exactly and without
  // waiting. The last line switches back, as the setting would otherwise carry over to later
  // tests.
  SetVirtualClock(true);
  TForm* form = new TForm(nullptr);
  form->SetBounds(100, 100, 300, 200);
  auto* withHint = new TButton(form);
  withHint->SetParent(form);
  withHint->SetBounds(10, 10, 80, 25);
  withHint->SetHint("Uloží zálohu");
  withHint->SetShowHint(true);
  auto* quiet = new TButton(form);
  quiet->SetParent(form);
  quiet->SetBounds(150, 10, 80, 25);
  quiet->SetHint("Nikdy");
  form->Show();
  Application->ProcessMessages();
  // There may be no hint window at all yet, so its existence is checked before its visibility.
  auto hintShown = [] { return Application->HintWindow() && Application->HintWindow()->Visible(); };

  const TPoint p = CentreOf(withHint);
  HeadlessMouseMove(p.X, p.Y);
  Application->ProcessMessages();
  // Stops 10 short of the pause, and the next step of 20 ends 10 past it. With a pause of 500 the
  // checks would fall at 490 and 510.
  AdvanceVirtualClock(Application->HintPause() - 10);
  Application->ProcessMessages();
  EXPECT_FALSE(hintShown());
  AdvanceVirtualClock(20);
  Application->ProcessMessages();
  ASSERT_TRUE(hintShown());
  EXPECT_EQ(Application->Hint(), "Uloží zálohu");

  const TPoint q = CentreOf(quiet);
  HeadlessMouseMove(q.X, q.Y);
  Application->ProcessMessages();
  EXPECT_FALSE(hintShown()) << "moving on ends the hint";
  // Well beyond the pause, so a hint that was merely late would have appeared by now.
  AdvanceVirtualClock(Application->HintPause() * 4);
  Application->ProcessMessages();
  EXPECT_FALSE(hintShown()) << "ShowHint is off";
  form->Free();
  SetVirtualClock(false);
}

TEST(ApplicationEvents, EveryListenerHearsMessagesAndTheMainFormsMinimizeAndRestore) {
  TForm* main = new TForm(nullptr);
  Application->SetMainForm(main);
  main->Show();
  Application->ProcessMessages();
  // Neither listener has an owner or is attached to the form; creating them is enough to be told.
  // They are told in order of creation, which the expected list below relies on.
  TApplicationEvents first(nullptr), second(nullptr);
  std::vector<std::string> heard;
  first.OnMinimize = [&](TObject*) { heard.push_back("first minimize"); };
  second.OnMinimize = [&](TObject*) { heard.push_back("second minimize"); };
  second.OnRestore = [&](TObject*) { heard.push_back("restore"); };
  int seen = 0;
  // Other messages pass through here too, so only the test's own is counted and marked as handled.
  first.OnMessage = [&](MSG& msg, bool& handled) {
    if (msg.message == WM_APP + 7) ++seen, handled = true;
  };
  second.OnMessage = [&](MSG& msg, bool&) {
    if (msg.message == WM_APP + 7) ADD_FAILURE() << "a handled message goes no further";
  };
  // Posted rather than sent, since OnMessage sees messages taken from the queue and a sent one
  // goes straight to the window.
  PostMessage(main->Handle(), WM_APP + 7, 0, 0);
  Application->ProcessMessages();
  EXPECT_EQ(seen, 1);
  // A listener freed by another while they are told is passed over.
  auto* third = new TApplicationEvents(nullptr);
  third->OnRestore = [&](TObject*) { ADD_FAILURE() << "a freed listener was told"; };
  // Third was created last, so it is still waiting its turn when first frees it. It lives on the
  // heap because Free deletes it. Second must still hear the restore.
  first.OnRestore = [&](TObject*) { third->Free(); };
  main->Perform(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(main->Handle()));
  main->Perform(WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(main->Handle()));
  EXPECT_EQ(heard, (std::vector<std::string>{"first minimize", "second minimize", "restore"}));

  // An idle handler that is not done is asked again rather than waited out.
  int idles = 0;
  second.OnIdle = [&](TObject*, bool& done) { ++idles, done = false; };
  // If the application waited for a message after an idle call, nothing would arrive to wake it.
  // The limit of 50 rounds ends the loop should idle calls stop coming while HandleMessage still
  // returns.
  for (int i = 0; i < 50 && idles < 3; ++i) Application->HandleMessage();
  EXPECT_EQ(idles, 3);
  second.OnIdle = nullptr;
  main->Free();
  EXPECT_EQ(Application->MainForm(), nullptr);
}

class TNamedItem : public TCollectionItem {
public:
  using TCollectionItem::TCollectionItem;
  AnsiString name;
  // The added apostrophe marks a copy, so "a" arrives as "a'" and shows that the item was copied
  // through this override exactly once. A source of another class makes the reference cast throw
  // std::bad_cast.
  void Assign(const TPersistent* source) override { name = dynamic_cast<const TNamedItem&>(*source).name + "'"; }
};

class TCountingCollection : public TOwnedCollection {
public:
  using TOwnedCollection::TOwnedCollection;
  int updates = 0;

protected:
  void Update(TCollectionItem*) override { ++updates; }
};

TEST(Collections, ItemsKnowTheirPlaceAndChangesAreReportedOutsideUpdates) {
  TComponent owner(nullptr);
  // ItemsOf names the class that Add and Insert create, which is what makes the casts below valid.
  TCountingCollection c(&owner, TCollection::ItemsOf<TNamedItem>());
  EXPECT_EQ(c.Owner(), &owner);
  auto* a = static_cast<TNamedItem*>(c.Add());
  auto* b = static_cast<TNamedItem*>(c.Insert(0));
  a->name = "a";
  b->name = "b";
  EXPECT_EQ(b->Index(), 0);
  EXPECT_EQ(a->Index(), 1);
  EXPECT_NE(a->ID(), b->ID());
  EXPECT_EQ(c.FindItemID(a->ID()), a);
  EXPECT_EQ(c.updates, 3);  // two additions and one move
  c.BeginUpdate();
  // The new item gets index 2, behind b and a, and is deleted at once. The contents end up
  // unchanged, yet EndUpdate still sends its notice.
  c.Add();
  c.Delete(2);
  EXPECT_EQ(c.updates, 3);
  c.EndUpdate();
  EXPECT_EQ(c.updates, 4) << "one notice for the whole update";
  delete b;  // an item freed on its own leaves the collection
  EXPECT_EQ(c.Count(), 1);
  // Only a is left, at index 0, so index 1 is out of range.
  EXPECT_THROW(c.Items(1), EListError);

  TCountingCollection copy(nullptr, TCollection::ItemsOf<TNamedItem>());
  // An item already present shows that Assign replaces the contents: the count is 1 afterwards,
  // not 2.
  copy.Add();
  copy.Assign(&c);
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_EQ(static_cast<TNamedItem*>(copy.Items(0))->name, "a'");
}

TEST(MessageBox, WithoutADisplayTheScriptAnswersElseTheDefaultButton) {
  ScriptMessageBoxAnswer(IDRETRY);
  EXPECT_EQ(MessageBoxA(0, "Disk je plný.", "Vorbex05", MB_RETRYCANCEL), IDRETRY);
  // The scripted answer served one box only. This one falls back to its default, the second of Yes
  // and No, and the next, with no default flag, to its first button, OK.
  EXPECT_EQ(MessageBoxA(0, "Pokračovat?", "Vorbex05", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageBoxA(0, "Hotovo.", nullptr, MB_OKCANCEL), IDOK);
}

TEST(Timers, FireOnTheVirtualClockUntilDisabled) {
  SetVirtualClock(true);
  TTimer timer(nullptr);
  timer.SetInterval(100);
  int ticks = 0;
  timer.OnTimer = [&](TObject*) {
    // The timer is disabled from inside its own handler. A run of 1000 at an interval of 100 has
    // room for about ten ticks, so a count of 3 shows that this takes effect at once.
    if (++ticks == 3) timer.SetEnabled(false);
  };
  ProcessMessagesFor(1000);
  EXPECT_EQ(ticks, 3);
  SetVirtualClock(false);
}

}  // namespace
