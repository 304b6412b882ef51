// The speed buttons: how a source bitmap splits into state images and shares
// lists, the layout of picture and caption, groups, hold-to-repeat on the
// virtual clock, the drop-down menu, the flat and transparent looks, and the
// styled buttons' combo and menu looks with the spin arrows' pictures, and
// the buttons linked to actions (check mark, picture, click).
#include <gtest/gtest.h>

#include "platform/gui/actions.h"
#include "platform/gui/bitmap.h"
#include "platform/gui/canvas.h"
#include "platform/gui/colors.h"
#include "platform/gui/headless_backend.h"
#include "platform/gui/image_list.h"
#include "platform/gui/menus.h"
#include "platform/rtl/exceptions.h"
#include "tests/util/shown_form.h"
#include "util/components/glyph_cache.h"
#include "util/components/button_drawing.h"
#include "util/components/speed_button.h"
#include "util/components/spin_button.h"
#include "util/components/styled_speed_button.h"

namespace {

// The corner pixel is set last because the fill would cover it. Callers often pass the result as a
// temporary that dies at the end of the statement, so whatever receives it has to keep its own
// copy.
std::unique_ptr<TBitmap> Picture(int w, int h, TColor color = clRed) {
  auto b = std::make_unique<TBitmap>();
  b->SetSize(w, h);
  b->Canvas()->Brush()->SetColor(color);
  b->Canvas()->FillRect(Rect(0, 0, w, h));
  b->Canvas()->SetPixels(0, h - 1, clFuchsia);  // the transparent colour
  return b;
}

// 64 / 16 gives 4 and 80 / 16 gives 5. 96 / 16 would be 6, more than a button can use, and falls
// back to 1. 50 is no multiple of 16, so the count set beforehand stays.
TEST(ButtonGlyph, ASourceSplitsIntoItsImagesByWidthOverHeight) {
  struct Case {
    int width, height, numGlyphs;
  };
  for (const Case& c : {Case{64, 16, 4}, Case{80, 16, 5}, Case{96, 16, 1}, Case{50, 16, 2}}) {
    TUtlButtonGlyph glyph;
    // Starting from 2 tells a count that was left alone (50 wide) from one that was reset to 1 (96
    // wide).
    glyph.SetImageCount(2);
    glyph.AssignGlyph(Picture(c.width, c.height).get());
    EXPECT_EQ(glyph.NumGlyphs(), c.numGlyphs) << c.width << " x " << c.height;
  }
}

// Images are built when StateImage first asks for them. Here a builds two, since down reuses up,
// and b builds one, so their common 16 x 16 list holds three. The 12 x 12 glyph needs a list of
// its own.
TEST(ButtonGlyph, StateImagesOfOneSizeShareAListThatGoesWithTheLastImage) {
  TUtlButtonGlyph a, b, other;
  a.AssignGlyph(Picture(16, 16).get());
  b.AssignGlyph(Picture(16, 16).get());
  other.AssignGlyph(Picture(12, 12).get());
  EXPECT_EQ(a.StateImage(sbDown), a.StateImage(sbUp));  // one image: pressed shows the up picture
  EXPECT_NE(a.StateImage(sbDisabled), a.StateImage(sbUp));
  b.StateImage(sbUp);
  other.StateImage(sbUp);
  EXPECT_EQ(a.ImageStore(), b.ImageStore());
  EXPECT_NE(a.ImageStore(), other.ImageStore());
  EXPECT_EQ(a.ImageStore()->UsedCount(), 3);
  a.ReleaseImages();
  // Releasing a's two images must leave b's image in place, because the list is shared and lives
  // on while one of its images is in use.
  EXPECT_EQ(b.ImageStore()->UsedCount(), 1);
  // The freed position is taken again before the list grows.
  const int count = b.ImageStore()->Count();
  a.StateImage(sbUp);
  EXPECT_EQ(a.ImageStore()->Count(), count);
}

// Red weighs 77 / 256 in the grey value: (200 * 77) >> 8 is 60, and the result is the same in all
// three channels. Green and blue are zero in the source, so their weights do not show.
TEST(ButtonGlyph, TheInactiveImageIsGreyAndAFifthImageIsUsedAsIs) {
  TUtlButtonGlyph grey;
  grey.AssignGlyph(Picture(8, 8, TColor(RGB(200, 0, 0))).get());
  TBitmap out;
  out.SetSize(8, 8);
  const int index = grey.StateImage(sbInactive);
  grey.ImageStore()->Draw(out.Canvas(), 0, 0, index);
  const int g = (200 * 77) >> 8;
  EXPECT_EQ(out.Canvas()->Pixels(3, 3), TColor(RGB(g, g, g)));

  TUtlButtonGlyph five;
  auto strip = Picture(40, 8, clBlue);
  strip->Canvas()->Brush()->SetColor(clLime);
  // A 40 x 8 strip holds five 8 x 8 images, and the fifth covers columns 32 to 39. Only that one
  // is lime, so a lime pixel proves that neither a greyed first image nor another cell was drawn.
  strip->Canvas()->FillRect(Rect(32, 0, 40, 8));
  five.AssignGlyph(strip.get());
  const int fifth = five.StateImage(sbInactive);
  // The bitmap still holds the grey picture from above, so the draw has to replace it for the
  // check to hold.
  five.ImageStore()->Draw(out.Canvas(), 0, 0, fifth);
  EXPECT_EQ(out.Canvas()->Pixels(3, 3), clLime);
}

TEST(ButtonGlyph, APictureFromAnImageListInEachState) {
  // A red 6 x 6 square in the middle of a transparent 12 x 12 image.
  TImageList list(nullptr, 12, 12);
  // Filled with the mask colour, the picture is wholly transparent until the square is painted
  // into it.
  auto image = Picture(12, 12, clFuchsia);
  image->Canvas()->Brush()->SetColor(TColor(RGB(200, 0, 0)));
  image->Canvas()->FillRect(Rect(3, 3, 9, 9));
  list.AddMasked(image.get(), clFuchsia);
  TUtlButtonGlyph glyph;
  // The glyph differs in both size and colour from the list's picture, so using the wrong source
  // shows up in the pixels below.
  glyph.AssignGlyph(Picture(20, 20, clBlue).get());  // the list wins over the glyph
  const int g = (200 * 77) >> 8;
  const struct {
    TSpeedButtonState state;
    TColor inside;
  } cases[] = {{sbUp, TColor(RGB(200, 0, 0))}, {sbDown, TColor(RGB(200, 0, 0))},
               {sbDisabled, clBtnShadow}, {sbInactive, TColor(RGB(g, g, g))}};
  for (const auto& c : cases) {
    TBitmap out;
    out.SetSize(32, 32);
    // White is in neither picture, so a white pixel afterwards means that nothing was painted
    // there.
    out.Canvas()->Brush()->SetColor(clWhite);
    out.Canvas()->FillRect(Rect(0, 0, 32, 32));
    // With an empty caption the picture alone is centred: (32 - 12) / 2 is 10. The pixel at (15,
    // 15) is then the image's (5, 5), inside the square, and (11, 11) is its (1, 1), outside it.
    glyph.DrawContentEx(out.Canvas(), Rect(0, 0, 32, 32), "", blGlyphTop, -1, -1, false, c.state, 0, &list, 0);
    // Centred: the image's top-left corner at (10, 10).
    EXPECT_EQ(ColorToRGB(out.Canvas()->Pixels(15, 15)), ColorToRGB(c.inside)) << int(c.state);
    EXPECT_EQ(out.Canvas()->Pixels(11, 11), clWhite) << int(c.state);  // the transparent edge
  }
  // Built once per state, in a list of the image list's size; a pressed button shares the up image.
  const int up = glyph.StateImageFromList(sbUp, &list, 0);
  // The index has to be the same, not just the look: a second copy for the pressed state would
  // take up another position in the list.
  EXPECT_EQ(glyph.StateImageFromList(sbDown, &list, 0), up);
  EXPECT_EQ(glyph.ImageStore()->Width(), 12);
  TImageList empty(nullptr, 12, 12);
  TUtlButtonGlyph none;
  // -1 says there is no image to draw, as neither the empty list nor the unassigned glyph supplies
  // one.
  EXPECT_EQ(none.StateImageFromList(sbUp, &empty, 0), -1);
  // An index the list does not have falls back to the glyph.
  EXPECT_EQ(glyph.ComputeLayout(nullptr, Rect(0, 0, 32, 32), "", blGlyphTop, -1, -1, false, 0, &list, 5).Picture,
            TPoint(6, 6));
}

// The room left beside picture and caption is divided into three equal parts: before the picture,
// between the two, and after the caption. The integer division leaves any remainder on the right.
TEST(ButtonGlyph, AutomaticMarginAndSpacingShareTheRoomInThree) {
  TUtlButtonGlyph glyph;
  glyph.AssignGlyph(Picture(16, 16).get());
  // The bitmap only lends its canvas for measuring text; nothing is drawn on it.
  TBitmap canvasHost;
  canvasHost.SetSize(1, 1);
  TCanvas* c = canvasHost.Canvas();
  const AnsiString caption = "Ab";
  const int s = c->TextWidth(caption);
  const TUtlGlyphLayout l = glyph.ComputeLayout(c, Rect(0, 0, 60, 20), caption, blGlyphLeft, -1, -1, false, DT_CENTER);
  const int margin = (60 - 16 - s) / 3;
  EXPECT_EQ(l.Picture.X, margin);
  EXPECT_EQ(l.Text.Left, margin + 16 + margin);
  // Vertically the picture is centred: (20 - 16) / 2.
  EXPECT_EQ(l.Picture.Y, 2);

  // A caption too wide for the room is cut and ends in "...".
  const TUtlGlyphLayout cut =
      glyph.ComputeLayout(c, Rect(0, 0, 40, 20), "A rather long caption", blGlyphLeft, 2, 2, false, 0);
  EXPECT_EQ(cut.Caption.substr(cut.Caption.size() - 3), "...");
  // 40 less the picture's 16, the margin of 2 and the spacing of 2 leaves 20 pixels, and the dots
  // must fit into them too.
  EXPECT_LE(c->TextWidth(cut.Caption), 40 - 16 - 4);
}

using SpeedButtonForm = ShownForm;

// The form owns the button, so a test need not free it. Group 0 means no group.
TUtlSpeedButton* Button(TForm* form, int left, int group = 0) {
  auto* b = new TUtlSpeedButton(form);
  b->SetParent(form);
  b->SetBounds(left, 10, 25, 25);
  b->SetGroupIndex(group);
  return b;
}

// Down set from code and a click work on the same group: the click latches the second button and
// thereby raises the first.
TEST_F(SpeedButtonForm, AGroupKeepsOneButtonDown) {
  TUtlSpeedButton* first = Button(form, 10, 1);
  TUtlSpeedButton* second = Button(form, 40, 1);
  first->SetDown(true);
  // The simulated mouse takes screen coordinates, so the point inside the button is converted
  // first.
  const TPoint p = second->ClientToScreen(Point(5, 5));
  HeadlessClick(p.X, p.Y);
  Application->ProcessMessages();
  EXPECT_TRUE(second->Down());
  EXPECT_EQ(second->State(), sbLatched);
  EXPECT_FALSE(first->Down());
  // Without AllowAllUp the latched button cannot be raised by clicking it.
  HeadlessClick(p.X, p.Y);
  Application->ProcessMessages();
  EXPECT_TRUE(second->Down());
  // A button outside any group never stays down; Margin below -1 is ignored.
  TUtlSpeedButton* loose = Button(form, 70);
  loose->SetDown(true);
  EXPECT_FALSE(loose->Down());
  loose->SetMargin(-2);
  EXPECT_EQ(loose->Margin(), -1);
}

// The first repeat comes at 500 ms and the next two at 600 and 700, which makes three clicks while
// the button is held. Letting go over the button adds the ordinary click as the fourth.
TEST_F(SpeedButtonForm, AHeldButtonRepeatsAfterThePauseThenAtTheInterval) {
  TUtlSpeedButton* b = Button(form, 10);
  b->SetAllowTimer(true);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  const TPoint p = b->ClientToScreen(Point(5, 5));
  HeadlessMouseDown(p.X, p.Y);
  Application->ProcessMessages();
  Tick(499);
  EXPECT_EQ(clicks, 0);
  Tick(1);
  EXPECT_EQ(clicks, 1);
  // Each call covers one interval, so each brings one click.
  Tick(100);
  Tick(100);
  EXPECT_EQ(clicks, 3);
  HeadlessMouseUp(p.X, p.Y);
  Application->ProcessMessages();
  EXPECT_EQ(clicks, 4);
  // A timer left running after the release would add clicks here.
  Tick(1000);
  EXPECT_EQ(clicks, 4);

  // Released away from the button: the repeats stop and no final click.
  HeadlessMouseDown(p.X, p.Y);
  Application->ProcessMessages();
  // The pause starts afresh with the new press, and this one repeat is the fifth click. The
  // release outside must not add a sixth.
  Tick(500);
  const TPoint away = b->ClientToScreen(Point(100, 100));
  HeadlessMouseMove(away.X, away.Y);
  Application->ProcessMessages();
  HeadlessMouseUp(away.X, away.Y);
  Application->ProcessMessages();
  Tick(1000);
  EXPECT_EQ(clicks, 5);
}

// A menu that records where it was asked to show instead of showing.
struct RecordedMenu : TPopupMenu {
  using TPopupMenu::TPopupMenu;
  // Null names no chosen item, and with nothing on screen the press is handled to its end at once.
  TMenuItem* Popup(int x, int y) override {
    shownAt.push_back(Point(x, y));
    return nullptr;
  }
  std::vector<TPoint> shownAt;
};

// With a menu assigned, the click goes to the menu instead of OnClick, and the button is up again
// once the menu returns.
TEST_F(SpeedButtonForm, APressShowsTheDropDownMenuBelowAndGivesNoClick) {
  TUtlSpeedButton* b = Button(form, 10);
  auto* menu = new RecordedMenu(form);
  b->SetDropDownMenu(menu);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  const TPoint p = b->ClientToScreen(Point(5, 5));
  HeadlessClick(p.X, p.Y);
  Application->ProcessMessages();
  ASSERT_EQ(menu->shownAt.size(), 1u);
  // 25 is the button's height, so the menu opens right under it, shifted one pixel to the left.
  EXPECT_EQ(menu->shownAt[0], b->ClientToScreen(Point(-1, 25)));
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(b->State(), sbUp);
  // A menu freed before the button is forgotten.
  menu->Free();
  EXPECT_EQ(b->DropDownMenu(), nullptr);
  // With no menu left, the same click reaches OnClick again.
  HeadlessClick(p.X, p.Y);
  Application->ProcessMessages();
  EXPECT_EQ(clicks, 1);
}

// The form is red so that the pixel at each button's top-left corner tells the three looks apart:
// the highlight of a border, the plain face without one, and the parent's colour showing through.
TEST_F(SpeedButtonForm, FlatButtonsShowNoBorderAndTransparentOnesTheirParent) {
  form->SetColor(clRed);
  Button(form, 10);
  TUtlSpeedButton* flat = Button(form, 40);
  flat->SetFlat(true);
  TUtlSpeedButton* clear = Button(form, 70);
  clear->SetFlat(true);
  clear->SetTransparent(true);
  TBitmap shot;
  shot.SetSize(form->ClientWidth(), form->ClientHeight());
  // PaintTo draws the form and its buttons into the bitmap, so the pixels are read in client
  // coordinates.
  form->PaintTo(shot.Canvas()->Handle(), 0, 0);
  EXPECT_EQ(ColorToRGB(shot.Canvas()->Pixels(10, 10)), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(ColorToRGB(shot.Canvas()->Pixels(40, 10)), ColorToRGB(clBtnFace));
  EXPECT_EQ(ColorToRGB(shot.Canvas()->Pixels(70, 10)), ColorToRGB(clRed));
}

// Linking an action copies its check mark to a grouped button. During loading that only works one
// way: a checked action presses the button, but an unchecked one does not raise it. A button in
// group 0 cannot stay down, so a check mark has no effect there.
TEST_F(SpeedButtonForm, InAGroupDownFollowsTheActionsCheckMark) {
  struct Case {
    int group;
    bool loading, downBefore, checked, downAfter;
  };
  // While the action loads, a button already down keeps its state.
  for (const Case& c : {Case{1, false, false, true, true}, Case{1, false, true, false, false},
                        Case{0, false, false, true, false}, Case{1, true, false, true, true},
                        Case{1, true, true, false, true}}) {
    TUtlSpeedButton* b = Button(form, 10, c.group);
    // The group must be able to have no button down, since the unchecked cases end that way.
    b->SetAllowAllUp(true);
    b->SetDown(c.downBefore);
    TOwned<TCustomAction> action(new TCustomAction(nullptr));
    action->SetChecked(c.checked);
    // Loading has to begin before the link is made, because the button looks at it while taking
    // over the action's state.
    if (c.loading) action->BeginLoading();
    b->SetAction(action.get());
    if (c.loading) action->EndLoading();
    EXPECT_EQ(b->Down(), c.downAfter) << c.group << c.loading << c.downBefore << c.checked;
    // For the row that loads with downBefore true and checked false, this turns the check mark on
    // and the button stays down; in the other grouped rows it moves the button too.
    action->SetChecked(!c.checked);  // a change of the action is always followed
    EXPECT_EQ(b->Down(), c.group != 0 && !c.checked) << c.group << c.loading << c.downBefore << c.checked;
    // The button goes before its action, which is released at the end of the round. It also must
    // not stay in the group on the form, where it would take part in the next round.
    b->Free();
  }
}

// An action list whose picture 0 is blue, 8 x 8, masked on fuchsia (its
// bottom-left pixel is transparent), and the actions' picture cases: only an
// existing picture is taken, and never over the button's own glyph.
TActionList* ListWithABluePicture(TComponent* owner) {
  // Both lists belong to the owner and go with it. The picture itself is a temporary, so the image
  // list has to copy it when it is added.
  TImageList* images = new TImageList(owner, 8, 8);
  images->AddMasked(Picture(8, 8, clBlue).get(), clFuchsia);
  auto* list = new TActionList(owner);
  list->SetImages(images);
  return list;
}

// ownGlyph gives the button a 16 x 16 picture before the link is made; taken tells whether the
// action's 8 x 8 picture should be found in the button afterwards.
struct ActionPictureCase {
  int index;
  bool ownGlyph, taken;
};
// The list holds one picture, so index 0 exists, 1 is past the end and -1 stands for none. The
// last row has a valid index, but the button's own glyph keeps its place.
constexpr ActionPictureCase kActionPictureCases[] = {{0, false, true}, {1, false, false}, {-1, false, false}, {0, true, false}};

TEST_F(SpeedButtonForm, AButtonWithoutAGlyphTakesTheActionsPictureOnFuchsia) {
  TActionList* list = ListWithABluePicture(form);
  for (const ActionPictureCase& c : kActionPictureCases) {
    TUtlSpeedButton* b = Button(form, 10);
    if (c.ownGlyph) b->SetGlyph(Picture(16, 16, clLime).get());
    TOwned<TCustomAction> action(new TCustomAction(nullptr));
    // List and index are set before the link, so the picture must be taken when SetAction runs and
    // not through a later change.
    action->SetActionList(list);
    action->SetImageIndex(c.index);
    b->SetAction(action.get());
    TBitmap* glyph = b->Glyph();
    if (c.taken) {
      // A wrong size ends the test here, as the pixel checks below would mean nothing.
      ASSERT_EQ(glyph->Width(), 8);
      EXPECT_EQ(glyph->Height(), 8);
      EXPECT_EQ(glyph->Canvas()->Pixels(3, 3), clBlue);
      // The bottom-left pixel was masked out in the list. It has to come back as fuchsia, and the
      // glyph must treat that colour as transparent, or a coloured dot would show on the button.
      EXPECT_EQ(glyph->Canvas()->Pixels(0, 7), clFuchsia);
      EXPECT_EQ(glyph->TransparentColor(), clFuchsia);
      EXPECT_EQ(b->ButtonGlyph()->MaskColor(), clFuchsia);
    } else {
      // Width 0 is an empty glyph; 16 is the button's own picture, left as it was.
      EXPECT_EQ(glyph->Width(), c.ownGlyph ? 16 : 0) << c.index;
    }
    b->Free();
  }
}

// The objects are freed one after another, the image list first, then the action list, then the
// action. After each step something is done that would reach the freed object if a link to it were
// still held.
TEST_F(SpeedButtonForm, AClickRunsTheActionAndAFreedActionOrListLeavesTheButtonSafe) {
  TUtlSpeedButton* b = Button(form, 10, 1);
  b->SetAllowAllUp(true);
  auto* images = new TImageList(form, 8, 8);
  auto* list = new TActionList(form);
  list->SetImages(images);
  auto* action = new TCustomAction(form);
  action->SetActionList(list);
  int executed = 0;
  action->OnExecute = [&](TObject*) { ++executed; };
  b->SetAction(action);
  const TPoint p = b->ClientToScreen(Point(5, 5));
  HeadlessClick(p.X, p.Y);
  Application->ProcessMessages();
  EXPECT_EQ(executed, 1);

  images->Free();
  // Changing the index makes the linked button look for a picture, now that the image list is
  // gone; the change to 1 below does the same without the action list.
  action->SetImageIndex(0);
  list->Free();
  action->SetImageIndex(1);
  // Glyph still returns an object when there is no picture, and Empty tells the difference.
  EXPECT_TRUE(b->Glyph()->Empty());
  action->Free();
  EXPECT_EQ(b->Action(), nullptr);
  // The button outlives its action and can still be clicked, but the click has nothing to execute,
  // so the count stays at 1.
  HeadlessClick(p.X, p.Y);
  Application->ProcessMessages();
  EXPECT_EQ(executed, 1);
}

// This family stops at four images where the other takes five: 80 / 16 is 5 and falls back to 1.
TEST(StyledButtonGlyph, ASourceSplitsIntoAtMostFourImages) {
  struct Case {
    int width, numGlyphs;
  };
  for (const Case& c : {Case{64, 4}, Case{80, 1}, Case{32, 2}}) {
    TUtlStyledButtonGlyph glyph;
    glyph.AssignGlyph(Picture(c.width, 16).get());
    EXPECT_EQ(glyph.NumGlyphs(), c.numGlyphs) << c.width;
  }
}

TEST(ButtonDrawing, MonoPicturesTakeTwoColoursAndEmbossedTextGrowsItsRectangle) {
  auto b = Picture(2, 1, clWhite);
  // In a picture one pixel high the transparent corner is also the first pixel, so the black one
  // replaces it.
  b->Canvas()->SetPixels(0, 0, clBlack);
  // White turns into the first colour and black into the second.
  RecolorMonoBitmap(b.get(), clBtnFace, clBtnText);
  EXPECT_EQ(ColorToRGB(b->Canvas()->Pixels(0, 0)), ColorToRGB(clBtnText));
  EXPECT_EQ(ColorToRGB(b->Canvas()->Pixels(1, 0)), ColorToRGB(clBtnFace));

  TRect r = Rect(0, 0, 100, 20);
  TBitmap host;
  host.SetSize(100, 20);
  // DT_CALCRECT only measures: the rectangle is changed in place, from 100 wide down to the text's
  // width plus one pixel for the embossing.
  DrawEmbossedText(host.Canvas(), "Ab", r, DT_CALCRECT);
  EXPECT_EQ(r.Right, host.Canvas()->TextWidth("Ab") + 1);
}

// The row at 50 lies below the plain buttons, which end at 35, so the two kinds never cover each
// other.
TUtlStyledSpeedButton* Styled(TForm* form, int left, TUtlSpeedButtonStyle style, int width = 40) {
  auto* b = new TUtlStyledSpeedButton(form);
  b->SetParent(form);
  b->SetBounds(left, 50, width, 22);
  b->SetStyle(style);
  return b;
}

// The setters accept the calls without an error, but the values read back are still the defaults.
TEST_F(SpeedButtonForm, AComboButtonIgnoresFlatTransparentAndGroups) {
  TUtlStyledSpeedButton* b = Styled(form, 10, sbsComboButton);
  b->SetFlat(true);
  b->SetTransparent(true);
  b->SetGroupIndex(3);
  b->SetAllowAllUp(true);
  b->SetDown(true);
  EXPECT_FALSE(b->Flat());
  EXPECT_FALSE(b->Transparent());
  EXPECT_EQ(b->GroupIndex(), 0);
  EXPECT_FALSE(b->AllowAllUp());
  EXPECT_FALSE(b->Down());

  // Normal buttons of one group latch in turn.
  TUtlStyledSpeedButton* first = Styled(form, 60, sbsNormal);
  TUtlStyledSpeedButton* second = Styled(form, 110, sbsNormal);
  first->SetGroupIndex(1);
  second->SetGroupIndex(1);
  first->SetDown(true);
  EXPECT_EQ(first->State(), sbLatched);
  const TPoint p = second->ClientToScreen(Point(5, 5));
  HeadlessClick(p.X, p.Y);
  Application->ProcessMessages();
  EXPECT_TRUE(second->Down());
  EXPECT_FALSE(first->Down());
}

// In a button 40 wide, x = 35 lies in the arrow part and x = 10 in the main part. The menu opens
// at the button's left edge, without the one-pixel shift of the other family.
TEST_F(SpeedButtonForm, AMenuButtonOpensItsMenuFromTheArrowPartAndClicksFromTheMain) {
  TUtlStyledSpeedButton* b = Styled(form, 10, sbsMenu);
  auto* menu = new RecordedMenu(form);
  b->SetDropDownMenu(menu);
  int clicks = 0;
  b->OnClick = [&](TObject*) { ++clicks; };
  const TPoint arrow = b->ClientToScreen(Point(35, 10));
  HeadlessClick(arrow.X, arrow.Y);
  Application->ProcessMessages();
  ASSERT_EQ(menu->shownAt.size(), 1u);
  EXPECT_EQ(menu->shownAt[0], b->ClientToScreen(Point(0, 22)));
  EXPECT_EQ(clicks, 0);
  // A press on the arrow part released over the main part does nothing.
  const TPoint main = b->ClientToScreen(Point(10, 10));
  // The press alone must not open the menu: that happens on release, and only if the mouse is
  // still over the arrow part.
  HeadlessMouseDown(arrow.X, arrow.Y);
  HeadlessMouseMove(main.X, main.Y);
  HeadlessMouseUp(main.X, main.Y);
  Application->ProcessMessages();
  EXPECT_EQ(menu->shownAt.size(), 1u);
  EXPECT_EQ(clicks, 0);
  // Having a menu does not take the click away from the main part, unlike in the other family.
  HeadlessClick(main.X, main.Y);
  Application->ProcessMessages();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(menu->shownAt.size(), 1u);
}

TEST_F(SpeedButtonForm, AStyledButtonWithoutAGlyphTakesTheActionsPictureButNotItsCheckMark) {
  TActionList* list = ListWithABluePicture(form);
  for (const ActionPictureCase& c : kActionPictureCases) {
    TUtlStyledSpeedButton* b = Styled(form, 10, sbsNormal);
    // In a group that allows it, the button would be able to stay down, so finding it up shows
    // that the check mark was really not followed.
    b->SetGroupIndex(1);
    b->SetAllowAllUp(true);
    if (c.ownGlyph) b->SetGlyph(Picture(16, 16, clLime).get());
    TOwned<TCustomAction> action(new TCustomAction(nullptr));
    action->SetActionList(list);
    action->SetImageIndex(c.index);
    action->SetChecked(true);
    b->SetAction(action.get());
    EXPECT_FALSE(b->Down()) << c.index;  // only the other family follows the check mark
    TBitmap* glyph = b->Glyph();
    if (c.taken) {
      ASSERT_EQ(glyph->Width(), 8);
      EXPECT_EQ(glyph->Canvas()->Pixels(3, 3), clBlue);
      EXPECT_EQ(glyph->Canvas()->Pixels(0, 7), clFuchsia);
      EXPECT_EQ(glyph->TransparentColor(), clFuchsia);
    } else {
      // As in the other family, only a missing glyph is filled from the action.
      EXPECT_EQ(glyph->Width(), c.ownGlyph ? 16 : 0) << c.index;
    }
    b->Free();
  }
}

TEST_F(SpeedButtonForm, SpinArrowsShowTheBuiltInArrowUntilGivenAPicture) {
  auto* spin = new TUtlSpinButton(form);
  spin->SetParent(form);
  spin->SetBounds(10, 80, 20, 30);
  EXPECT_TRUE(spin->UpGlyphIsDefault());
  EXPECT_EQ(spin->UpButton()->Style(), sbsComboButton);
  // The built-in arrows: a triangle round column 5 whose corner pixel, the
  // one taken as transparent, is the face, so the arrow itself is drawn.
  for (TUtlTimerSpeedButton* arrow : {spin->UpButton(), spin->DownButton()}) {
    TBitmap* glyph = arrow->Glyph();
    // The down arrow is the up arrow mirrored, so its point is in row 3 instead of row 0. The wide
    // row begins at column 2, three columns left of the point at 5.
    const bool up = arrow == spin->UpButton();
    ASSERT_EQ(glyph->Width(), 9);
    ASSERT_EQ(glyph->Height(), 4);
    EXPECT_EQ(ColorToRGB(glyph->Canvas()->Pixels(5, up ? 0 : 3)), ColorToRGB(clBtnText)) << up;
    EXPECT_EQ(ColorToRGB(glyph->Canvas()->Pixels(2, up ? 3 : 0)), ColorToRGB(clBtnText)) << up;
    EXPECT_EQ(ColorToRGB(glyph->Canvas()->Pixels(4, up ? 0 : 3)), ColorToRGB(clBtnFace)) << up;
    EXPECT_EQ(ColorToRGB(glyph->TransparentColor()), ColorToRGB(clBtnFace)) << up;
  }
  spin->SetUpGlyph(Picture(10, 10).get());
  EXPECT_FALSE(spin->UpGlyphIsDefault());
  EXPECT_EQ(spin->UpGlyph()->Width(), 10);
  spin->SetDownGlyph(Picture(12, 12).get());
  EXPECT_FALSE(spin->DownGlyphIsDefault());
  // The pair hands out the arrow's own bitmap and not a copy, so a change to it changes the arrow.
  EXPECT_EQ(spin->DownGlyph(), spin->DownButton()->Glyph());
  EXPECT_EQ(spin->DownGlyph()->Width(), 12);
  // Null brings back the built-in arrow, 9 wide, for this arrow alone; the lower one keeps its 12
  // x 12 picture.
  spin->SetUpGlyph(nullptr);
  EXPECT_TRUE(spin->UpGlyphIsDefault());
  EXPECT_EQ(spin->UpGlyph()->Width(), 9);
  EXPECT_EQ(spin->DownGlyph()->Width(), 12);
}

TEST_F(SpeedButtonForm, AStyleOutsideTheThreeIsNotPaintedButNamed) {
  // Setting the style is accepted; the value is only rejected when the button is painted.
  Styled(form, 10, TUtlSpeedButtonStyle(3));
  TBitmap shot;
  shot.SetSize(form->ClientWidth(), form->ClientHeight());
  // The exception is caught by hand so that its text can be compared as well as its type.
  try {
    form->PaintTo(shot.Canvas()->Handle(), 0, 0);
    FAIL();
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Unknown button style.");
  }
}

}  // namespace
