// The desktop components as form data builds them: created by class name,
// their published values set from text, menu and action references fixed up
// by name.
#include <gtest/gtest.h>

#include "platform/gui/actions.h"
#include "platform/gui/application.h"
#include "platform/gui/form_loader.h"
#include "platform/gui/forms.h"
#include "platform/rtl/datetime.h"
#include "util/components/component_classes.h"
#include "util/components/folder_edit.h"
#include "util/components/form_storage.h"
#include "util/components/speed_button.h"
#include "util/components/styled_speed_button.h"
#include "util/components/time_spin_edit.h"
#include "util/components/tray_icon.h"

namespace {

TEST(ComponentClasses, FormDataBuildsTheFolderEditTimeSpinEditTrayIconAndSpeedButton) {
  // The classes must be registered before CreateByClassName can find them by name. Both tests here
  // register, so neither depends on the other having run.
  RegisterUtilComponents();
  auto* form = new TForm(nullptr);
  {
    TFormLoader load(form);
    auto* dir = dynamic_cast<TDirectoryEdit*>(load.CreateByClassName("TDirectoryEdit", "WorkDir", form));
    ASSERT_NE(dir, nullptr);
    load.Set(dir, {{"Width", "271"}, {"Height", "21"}, {"DialogText", "Pracovní složka"}, {"NumGlyphs", "1"},
                   {"ReadOnly", "True"}, {"Text", "/tmp"}, {"ButtonHint", "Vybrat"}, {"ClickKey", "16424"}});
    auto* time = dynamic_cast<TUtlTimeSpinEdit*>(load.CreateByClassName("TUtlTimeSpinEdit", "StartTime", form));
    ASSERT_NE(time, nullptr);
    // The value is a fraction of a day: 0.5 is noon, and with the seconds shown the text becomes
    // 12:00:00.
    load.Set(time, {{"ShowSeconds", "True"}, {"Value", "0.5"}});
    auto* menu = load.Create<TPopupMenu>("TrayMenu");
    auto* tray = dynamic_cast<TUtlTrayIcon*>(load.CreateByClassName("TUtlTrayIcon", "Tray"));
    ASSERT_NE(tray, nullptr);
    load.Set(tray, {{"Enabled", "False"}, {"Hint", "vorbex05"}, {"ShowIcon", "tyAllways"}});
    load.Ref(tray, "PopupMenu", "TrayMenu");
    ASSERT_NE(load.CreateByClassName("TFormStorage", "Storage"), nullptr);
    auto* save = load.Create<TCustomAction>("SaveAction");
    save->SetCaption("Uložit");
    save->SetHint("Uloží zálohu");
    auto* button = load.Create<TUtlSpeedButton>("SaveButton", form);
    // This button has a hint of its own when the action is linked, while the styled one below has
    // none. That is why the first keeps "Vlastní" and the second takes the action's hint, though
    // both refer to the same action.
    load.Set(button, {{"Hint", "Vlastní"}});
    load.Ref(button, "Action", "SaveAction");
    auto* styled = load.Create<TUtlStyledSpeedButton>("SaveMenuButton", form);
    load.Ref(styled, "Action", "SaveAction");
    // The references were given by name, so the properties are checked only after this call.
    load.Finish();

    EXPECT_EQ(dir->DialogText(), "Pracovní složka");
    EXPECT_TRUE(dir->ReadOnly());
    EXPECT_EQ(dir->Text(), "/tmp");
    EXPECT_EQ(dir->Width(), 271);
    EXPECT_EQ(dir->ButtonHint(), "Vybrat");
    // 16424 is 16384, the Ctrl bit, plus 40, the key code of the Down arrow.
    EXPECT_EQ(dir->ClickKey(), TShortCut(16424));  // Ctrl+Down
    EXPECT_EQ(time->Text(), "12:00:00");
    EXPECT_EQ(tray->Hint(), "vorbex05");
    EXPECT_EQ(tray->ShowIcon(), tyAllways);
    EXPECT_EQ(tray->PopupMenu(), menu);
    // Linked while loading: the button keeps the hint of its own data.
    EXPECT_EQ(button->Action(), save);
    EXPECT_EQ(button->Caption(), "Uložit");
    EXPECT_EQ(button->Hint(), "Vlastní");
    EXPECT_EQ(styled->Action(), save);
    EXPECT_EQ(styled->Hint(), "Uloží zálohu");
  }
  // The loader's block has ended, so the loader is gone before the form it worked on. The form
  // takes the components it owns with it, so nothing may use their pointers from here on.
  form->Free();
}

// The library's two cursors are the screen's under their numbers once the
// components are registered; a number nobody registered is the arrow.
TEST(ComponentClasses, TheLibrarysCursorsAreRegisteredWithTheScreen) {
  RegisterUtilComponents();
  const struct {
    // The last case, 14002, is the number nobody registered, and 32512 is the arrow it falls back
    // to.
    TCursor cursor;
    int shape;
  } cases[] = {{crUtlHand, 32649}, {crUtlDragHand, 32646}, {14002, 32512}};
  for (const auto& c : cases) EXPECT_EQ(CursorId(Screen->Cursors(c.cursor)), c.shape) << c.cursor;
  Screen->SetCursor(crUtlHand);
  EXPECT_EQ(CursorId(GetCursor()), 32649);
  // The screen object outlives this test, so the cursor is put back for the tests that follow.
  Screen->SetCursor(crDefault);
}

}  // namespace
