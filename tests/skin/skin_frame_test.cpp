// The skinned form frame: client insets for dialog (3-pixel) and sizeable
// (4-pixel) frames in built-in styles and in the main skin, the border query,
// the painted bottom band, the window region, an inert second frame, and
// Alt+Space opening the system menu of every frame.
#include <gtest/gtest.h>

#include "platform/gui/form_loader.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/std_controls.h"
#include "skin/builtin_styles.h"
#include "skin/draw_helpers.h"
#include "tests/skin/skin_fixtures.h"
#include "tests/skin/skin_frame_fixture.h"

namespace {

using skintest::FrameTest;

TEST_F(FrameTest, ClientInsetsFollowTheSystemFrameAndTheStyle) {
  struct Case {
    TBorderStyle border;
    TsuiUIStyle style;
    std::array<int, 4> insets;  // left, top, right, bottom
  } cases[] = {
      {bsSingle, DeepBlue, {3, 3, 3, 2}},        // border width 1: bottom 1 + 1
      {bsSingle, WinXP, {3, 3, 3, 3}},           // border width 3
      {bsSingle, FromThemeFile, {4, 3, 4, 4}},   // skin borders 4 wide and high
      {bsSizeable, DeepBlue, {4, 4, 4, 3}},
      {bsSizeable, WinXP, {4, 4, 4, 4}},
      {bsSizeable, FromThemeFile, {5, 4, 5, 5}},
  };
  for (const Case& c : cases) {
    Frame(c.border, c.style);
    EXPECT_EQ(Insets(), c.insets) << "border " << c.border << " style " << int(c.style);
    Drop();
  }
}

TEST_F(FrameTest, TheBorderQueryAnswersTheSkinBorderOrTheSystemFrameLessOne) {
  Frame(bsSingle, DeepBlue);
  EXPECT_EQ(SendMessageA(form_->Handle(), kSkinBorderQuery, 0, 0), 2);
  Drop();
  Frame(bsSizeable, DeepBlue);
  EXPECT_EQ(SendMessageA(form_->Handle(), kSkinBorderQuery, 0, 0), 3);
  Drop();

  // A skin whose left border is 2 pixels wide still answers 4.
  TempFolder dir;
  TBitmap narrow;
  narrow.SetSize(2, 10);
  narrow.SaveToFile(dir / "left.bmp");
  const std::string skin = skintest::MakeSkin(dir, "narrow", "SKIN2_FORMLEFTBORDER bitmap left.bmp\n");
  form_ = new TForm(Application);
  theme_ = new TsuiBuiltInFileTheme(form_);
  theme_->SetThemeFile(skin);
  ASSERT_TRUE(theme_->Ready());
  Frame(bsSingle, FromThemeFile);
  EXPECT_EQ(SendMessageA(form_->Handle(), kSkinBorderQuery, 0, 0), 4);
}

TEST_F(FrameTest, TheBottomBandShowsTheBorderAndTheFormColour) {
  for (TsuiUIStyle style : {DeepBlue, WinXP}) {  // border widths 1 and 3
    Frame(bsSingle, style);
    const int bw = GetBuiltInInteger(style, 17);
    const uint32_t border = Rgb(GetBuiltInColor(style, 16)), face = Rgb(GetBuiltInColor(style, 15));
    const int w = form_->Width(), h = form_->Height();
    for (int row = 1; row <= bw; ++row) EXPECT_EQ(Pixel(0, h - row), border) << "style " << int(style);
    EXPECT_EQ(Pixel(w / 2, h - 1), border);
    // The row inside the border is the form colour (over the border's last row for width 3).
    const int inner = bw == 3 ? h - 3 : h - 2;
    EXPECT_EQ(Pixel(w / 2, inner), face) << "style " << int(style);
    EXPECT_EQ(Pixel(1, bw == 3 ? h - 3 : h - 1), border);
    Drop();
  }
}

// The frame panel painted as a child's background paints into the child's
// picture only; painting its own window paints the frame again.
TEST_F(FrameTest, OnlyThePanelsOwnPaintRepaintsTheFrame) {
  TsuiForm* frame = Frame(bsSingle, DeepBlue);
  auto* child = new TPanel(form_);
  child->SetParent(frame);
  child->SetBounds(10, 10, 40, 20);
  Application->ProcessMessages();
  const int h = form_->Height();
  const uint32_t border = Pixel(0, h - 1);
  uint32_t* shown = &GetWindowBackingBitmap(form_->Handle())->Row(h - 1)[0];
  *shown ^= 0xFFFFFF;  // a mark the frame's paint would cover

  TBitmap background;
  background.SetSize(child->Width(), child->Height());
  DrawParentBackground(background.Canvas(), child);
  EXPECT_EQ(Pixel(0, h - 1), border ^ 0xFFFFFF);
  frame->Repaint();
  EXPECT_EQ(Pixel(0, h - 1), border);
}

TEST_F(FrameTest, BuiltInStylesRoundTheTopCornersUnlessTheTitleBarIsHidden) {
  Frame(bsSingle, BlueGlass, 200, 100);  // corner radius 11
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(form_->Handle(), region), RGN_ERROR);
  EXPECT_FALSE(region->region.Contains(0, 0));
  EXPECT_TRUE(region->region.Contains(100, 0));
  frame_->SetTitleBarVisible(false);
  GetWindowRgn(form_->Handle(), region);
  EXPECT_TRUE(region->region == Region::FromRects({{0, 0, 201, 51}, {0, 50, 201, 101}}));
  DeleteObject(region);
}

TEST_F(FrameTest, TheMainSkinCutsTheTitlePicturesTransparentCorners) {
  Frame(bsSingle, FromThemeFile);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(GetWindowRgn(form_->Handle(), region), RGN_ERROR);
  const int w = form_->Width(), h = form_->Height();
  EXPECT_FALSE(region->region.Contains(0, 0));
  EXPECT_FALSE(region->region.Contains(w - 1, 0));
  EXPECT_TRUE(region->region.Contains(w / 2, 0));
  EXPECT_TRUE(region->region.Contains(0, h - 1));
  DeleteObject(region);
}

TEST_F(FrameTest, ASecondFrameOnTheSameFormStaysAPlainPanel) {
  TsuiForm* first = Frame(bsSingle, DeepBlue);
  auto* second = new TsuiForm(form_);
  EXPECT_EQ(second->Form(), nullptr);
  EXPECT_EQ(second->TitleBar(), nullptr);
  second->SetUIStyle(BlueGlass);  // stored, nothing taken over
  EXPECT_EQ(SendMessageA(form_->Handle(), kSkinBorderQuery, 0, 0), 2);
  EXPECT_EQ(first->Form(), form_);
  EXPECT_EQ(GetOwnerUIStyle(form_), DeepBlue);
  second->Free();
  EXPECT_EQ(SendMessageA(form_->Handle(), kSkinBorderQuery, 0, 0), 2);
}

// Stored form data reaches the frame's and the title bar's published
// properties; the version is read-only and a stored value leaves it as it is.
TEST_F(FrameTest, StoredFormDataSetsTheFramesProperties) {
  auto* form = new TForm(Application);
  TFormLoader load(form);
  auto* frame = load.Create<TsuiForm>("suiForm1", form);
  auto* panel = load.Create<TPanel>("Panel1", frame);
  load.Set(frame, {{"UIStyle", "WinXP"}, {"TitleBarCustom", "True"}, {"TitleBarDrawAppIcon", "False"},
                   {"InactiveCaptionColor", "255"}, {"Version", "1.0"}, {"BiDiMode", "bdRightToLeft"}});
  load.Ref(frame, "FormPanel", "Panel1");
  // The frame's font is the caption's: the title bar's own.
  load.Set(GetObjectProp(frame, "Font"), {{"Name", "DejaVu Sans"}, {"Size", "11"}});
  load.Finish();
  EXPECT_EQ(frame->TitleBar()->Font()->Name(), "DejaVu Sans");
  EXPECT_EQ(frame->TitleBar()->Font()->Size(), 11);
  EXPECT_EQ(frame->FormPanel(), panel);
  EXPECT_TRUE(frame->TitleBar()->Custom());
  EXPECT_FALSE(frame->TitleBar()->DrawAppIcon());
  EXPECT_EQ(frame->TitleBar()->InactiveCaptionColor(), TColor(255));
  EXPECT_EQ(GetStrProp(frame, "Version"), "6.6");
  EXPECT_EQ(frame->BiDiMode(), bdRightToLeft);
  // The title bar's own table: stored data of a form with a bare title bar.
  TFormLoader bar(form);
  auto* title = bar.Create<TsuiTitleBar>("suiTitleBar1", panel);
  bar.Set(title, {{"Custom", "True"}, {"ButtonInterval", "3"}, {"FormActive", "False"}, {"DrawAppIcon", "False"},
                  {"RoundCorner", "5"}, {"RoundCornerBottom", "2"}, {"InactiveCaptionColor", "128"}, {"AutoSize", "True"},
                  {"BiDiMode", "bdRightToLeftReadingOnly"}});
  bar.Finish();
  EXPECT_TRUE(title->Custom());
  EXPECT_EQ(title->ButtonInterval(), 3);
  EXPECT_FALSE(title->FormActive());
  EXPECT_FALSE(title->DrawAppIcon());
  EXPECT_EQ(title->RoundCorner(), 5);
  EXPECT_EQ(title->RoundCornerBottom(), 2);
  EXPECT_EQ(title->InactiveCaptionColor(), TColor(128));
  EXPECT_TRUE(title->AutoSize());
  EXPECT_EQ(title->BiDiMode(), bdRightToLeftReadingOnly);
  form->Free();
}

// Buttons and sections given to the frame are copied into its title bar's
// collections (the source keeps its own), the bar lays out the copies at the
// next paint, and the about text, like the version, cannot be overwritten.
TEST_F(FrameTest, TitleBarButtonsAndSectionsAreCopiedIntoTheTitleBar) {
  TsuiForm* frame = Frame(bsSingle, DeepBlue);
  TsuiTitleBar* bar = frame->TitleBar();
  auto* source = new TsuiTitleBar(form_);
  source->Buttons()->Clear();
  for (TsuiTitleBarBtnType type : {suiClose, suiHelp}) source->Buttons()->Add()->SetButtonType(type);
  source->Sections()->Items(0)->SetWidth(7);
  SetObjectProp(frame, "TitleBarButtons", source->Buttons());
  SetObjectProp(frame, "TitleBarSections", source->Sections());
  ASSERT_EQ(bar->Buttons()->Count(), 2);
  EXPECT_NE(bar->Buttons()->Items(0), source->Buttons()->Items(0));
  EXPECT_EQ(bar->Buttons()->Items(0)->ButtonType(), suiClose);
  EXPECT_EQ(bar->Buttons()->Items(1)->ButtonType(), suiHelp);
  EXPECT_EQ(bar->Sections()->Count(), source->Sections()->Count());
  EXPECT_EQ(bar->Sections()->Items(0)->Width(), 7);
  EXPECT_EQ(GetObjectProp(frame, "TitleBarButtons"), bar->Buttons());
  EXPECT_EQ(bar->Buttons()->Owner(), bar);
  Application->ProcessMessages();
  ASSERT_EQ(bar->ButtonRects().size(), 2u);
  EXPECT_GT(bar->ButtonRects()[1].Width(), 0);
  EXPECT_LT(bar->ButtonRects()[1].Right, bar->ButtonRects()[0].Left);  // help left of close

  SetStrProp(frame, "About", "other");
  EXPECT_EQ(GetStrProp(frame, "About"), kFormAbout);
  for (const char* event : {"OnTitleBarCustomBtnsClick", "OnTitleBarHelpBtnClick", "OnTitleBarMinBtnClick",
                            "OnTitleBarMaxBtnClick", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnClick"})
    EXPECT_EQ(GetPropInfo(frame, event)->Kind, tkMethod) << event;
  // A frame that took nothing over has no title bar: nothing to read or copy into.
  auto* plain = new TsuiForm(form_);
  EXPECT_EQ(plain->TitleBarButtons(), nullptr);
  EXPECT_EQ(plain->TitleBarSections(), nullptr);
  EXPECT_FALSE(plain->OnTitleBarHelpBtnClick());
  EXPECT_EQ(GetObjectProp(plain, "Font"), nullptr);
  SetObjectProp(plain, "TitleBarButtons", source->Buttons());
  plain->Free();
}

TEST_F(FrameTest, RemovingTheFrameGivesTheFormItsCaptionBack) {
  Frame(bsSingle, DeepBlue);
  EXPECT_FALSE(GetWindowLongPtrA(form_->Handle(), GWL_STYLE) & WS_CAPTION);
  frame_->Free();
  EXPECT_EQ(GetWindowLongPtrA(form_->Handle(), GWL_STYLE) & WS_CAPTION, LONG_PTR(WS_CAPTION));
  EXPECT_EQ(SendMessageA(form_->Handle(), kSkinBorderQuery, 0, 0), 0);
}

TEST_F(FrameTest, AMaximizedFormReachesBeyondTheWorkArea) {
  Frame(bsSizeable, DeepBlue);
  form_->SetWindowState(wsMaximized);
  Application->ProcessMessages();
  const TRect area = GetWorkAreaRect();
  RECT r;
  GetWindowRect(form_->Handle(), &r);
  EXPECT_EQ(r.Left, area.Left - 2);
  EXPECT_EQ(r.Top, area.Top - 2);
  EXPECT_EQ(r.Right, area.Right + 2);
  EXPECT_EQ(r.Bottom, area.Bottom - 1);
}

// A form created maximized stays maximized and fitted to the work area
// through the sizes of its showing and any later ones, and goes to its
// designed bounds when restored.
TEST_F(FrameTest, AFormCreatedMaximizedStaysSoUntilRestoredToItsDesignedBounds) {
  form_ = new TForm(Application);
  theme_ = new TsuiBuiltInFileTheme(form_);
  form_->SetWindowState(wsMaximized);
  Frame(bsSizeable, DeepBlue);
  const TRect area = GetWorkAreaRect();
  const TRect fitted = Rect(area.Left - 2, area.Top - 2, area.Right + 2, area.Bottom - 1);
  for (int i = 0; i < 4; ++i) {
    RECT r;
    GetWindowRect(form_->Handle(), &r);
    EXPECT_EQ(r, fitted) << i;
    EXPECT_EQ(form_->WindowState(), wsMaximized);
    SendMessageA(form_->Handle(), WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(r.Width(), r.Height()));
  }
  form_->SetWindowState(wsNormal);
  Application->ProcessMessages();
  EXPECT_EQ(form_->BoundsRect(), Rect(50, 60, 350, 260));
}

TEST_F(FrameTest, AltSpaceOpensTheSystemMenuOfEveryFrame) {
  Frame(bsSingle, DeepBlue);
  TForm* other = new TForm(Application);
  auto* otherFrame = new TsuiForm(other);
  other->Show();
  int opened = 0;
  frame_->TitleBar()->SystemMenu()->OnPopup = [&](TObject*) { ++opened; };
  otherFrame->TitleBar()->SystemMenu()->OnPopup = [&](TObject*) { ++opened; };
  form_->SetFocus();
  Application->ProcessMessages();
  HeadlessKeyDown(VK_MENU);
  HeadlessKeyDown(VK_SPACE, " ");
  HeadlessKeyUp(VK_SPACE);
  HeadlessKeyUp(VK_MENU);
  for (int i = 0; i < 2; ++i) {  // each open menu is dismissed
    HeadlessKeyDown(VK_ESCAPE, "\x1b");
    HeadlessKeyUp(VK_ESCAPE);
  }
  Application->ProcessMessages();
  EXPECT_EQ(opened, 2);
  other->Free();
}

}  // namespace
