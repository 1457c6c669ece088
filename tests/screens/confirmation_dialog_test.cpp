// The yes/no box opened by script command 24: the band opens over 8 frames,
// input waits until the left button rests, the answer table, the slot
// cleared at the answer while the box lives 12 more frames, and a second box
// taking the slot from the first.
#include "screens/widgets/confirmation_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/scene/menu_widget.h"
#include "adventure/text/text_layout.h"
#include "platform/shell/input.h"
#include "screens/screen_fixture.h"

namespace {

using tvo_test::Cmd;
using tvo_test::FrameInput;
using tvo_test::SoundLog;

// Opens the box from the script or directly, steps it frame by frame and follows the answer back
// to the script. Ask issues the question and a command that sets variable 100; AskAndOpen also
// waits for the choosing state, before which input has no effect. An answer goes into
// gConfirmAnswer, 0 for the left button and 1 for the right or a cancel, and empties the
// confirmation slot if that box still holds it. One Step later the script has read it, inverted,
// into its own variable and moved on.
class ConfirmationDialogTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Band decoration, a strip, and the two 80 x 24 button labels.
    AddAni("Confirmation.ani", {{{640, 20}, {200, 10}, {80, 24}, {80, 24}}});
  }
  // The script asks and then sets variable 100.
  ConfirmationDialog* Ask(const std::string& question = "Sure?") {
    Run(Cmd(24, {"\"" + question + "\""}) + Cmd(97, {"100", "1"}));
    return static_cast<ConfirmationDialog*>(gCurrentScreens.confirmation);
  }
  ConfirmationDialog* AskAndOpen() {
    ConfirmationDialog* box = Ask();
    // A fatal assertion cannot be used in a function that returns a value, so this one only
    // records the failure and the callers assert on the null.
    EXPECT_NE(box, nullptr);
    if (!box) return nullptr;
    StepsUntil([box] { return box->state == ConfirmationDialog::STATE_CHOOSING; }, 20);
    TakeSounds();
    return box;
  }
};

TEST_F(ConfirmationDialogTest, TheBandOpensOverEightFramesAndTheLeftButtonTakesTheFocus) {
  ConfirmationDialog* box = Ask();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(WaitKind, WAIT_CONFIRM);
  EXPECT_EQ(TakeSounds(), SoundLog{"System06.wav play"});
  // The first height is taken before any Step, so seven Steps give the eight values.
  std::vector<int32_t> bands = {box->band};
  for (int32_t i = 0; i < 7; ++i) {
    EXPECT_EQ(box->focused, nullptr);
    Step();
    bands.push_back(box->band);
  }
  // The growth slows from 12 to 2 pixels a frame. The focus is still null at 62 and is set on the
  // same frame that reaches 64.
  EXPECT_EQ(bands, (std::vector<int32_t>{14, 26, 37, 46, 53, 58, 62, 64}));
  ASSERT_NE(box->focused, nullptr);
  EXPECT_EQ(box->focused, box->left);
  EXPECT_EQ(box->left->index, 0);
  EXPECT_EQ(box->right->index, 1);
  // With labels 80 wide the pair spans 216 to 424, which is centred on 320.
  EXPECT_EQ(box->left->x, 216);
  EXPECT_EQ(box->right->x, 344);
  EXPECT_EQ(box->message->origin_y, 140);
  // Five bytes of 8 pixels, centred over 490.
  EXPECT_EQ(box->message->origin_x, (490 - 40) / 2);
}

TEST_F(ConfirmationDialogTest, AnswersFollowTheFocusAndEveryCancelIsNo) {
  // Half a label is added to the right button's corner, which puts the pointer in its middle at
  // 384, 202.
  const int32_t on_right_x = 344 + 40, on_y = 190 + 12;
  struct Case {
    const char* what;
    std::vector<FrameInput> inputs;
    bool move_to_right;  // the pointer moves onto the right button first
    int32_t answer;      // -1: no answer
    SoundLog sounds;
  };
  const Case cases[] = {
      {"decide", {{0, PAD_BUTTON1, 0}}, false, 0, {"System02.wav play"}},
      {"right, decide",
       {{0, 0, PAD_RIGHT}, {0, PAD_BUTTON1, 0}},
       false,
       1,
       {"System01.wav play", "System02.wav play"}},
      {"right, left, decide",
       {{0, 0, PAD_RIGHT}, {0, 0, PAD_LEFT}, {0, PAD_BUTTON1, 0}},
       false,
       0,
       {"System01.wav play", "System01.wav play", "System02.wav play"}},
      {"cancel button", {{0, PAD_BUTTON2, 0}}, false, 1, {"System04.wav play"}},
      {"right click", {{MOUSE_RIGHT_PRESSED, 0, 0}}, false, 1, {"System04.wav play"}},
      {"click on the unfocused button, no move", {{MOUSE_LEFT_PRESSED, 0, 0}}, false, -1, {}},
      {"move onto it, click",
       {{}, {MOUSE_LEFT_PRESSED, 0, 0}},
       true,
       1,
       {"System01.wav play", "System02.wav play"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset for each case, so that an answer left by the previous one cannot pass for a new one.
    gConfirmAnswer = -1;
    ConfirmationDialog* box = AskAndOpen();
    ASSERT_NE(box, nullptr);
    // The pointer lies over the right button in every case, but without a move it does not take
    // the focus: the plain decide case still answers 0.
    PointAt(on_right_x, on_y, c.move_to_right);
    for (const FrameInput& in : c.inputs) Step(in);
    EXPECT_EQ(gConfirmAnswer, c.answer);
    EXPECT_EQ(TakeSounds(), c.sounds);
    // A case without an answer must leave the box in its slot. It is then cancelled so that the
    // script can finish like the others.
    if (c.answer < 0) {
      EXPECT_EQ(gCurrentScreens.confirmation, box);
      Step({0, PAD_BUTTON2, 0});
    }
    // The script reads the answer (yes = 1) once the slot is empty.
    Step();
    EXPECT_EQ(WaitKind, WAIT_IDLE);
    // Answer 0 is yes and becomes 1. Answer 1 gives 0, and so does the case with -1, because it
    // was cancelled just above.
    EXPECT_EQ(Var(VAR_CONFIRM_ANSWER), c.answer == 0 ? 1 : 0);
    EXPECT_EQ(Var(100), 1);
    // The answered box lives on for a while, so it is given time to go before the next case asks.
    Steps(12);
    gGameContext->variables[100] = 0;
    TakeSounds();
  }
}

TEST_F(ConfirmationDialogTest, InputBeforeTheLeftButtonRestsIsIgnored) {
  ConfirmationDialog* box = Ask();
  ASSERT_NE(box, nullptr);
  gConfirmAnswer = -1;
  while (box->state != ConfirmationDialog::STATE_CHOOSING) {
    // The input is also down on the very Step that enters the choosing state, so that frame must
    // not read it either.
    Step({MOUSE_RIGHT_PRESSED, PAD_BUTTON1, PAD_RIGHT});
  }
  EXPECT_EQ(gConfirmAnswer, -1);
  EXPECT_EQ(box->focused, box->left);
  EXPECT_EQ(box->left->state, MenuWidget::STATE_REST);
}

TEST_F(ConfirmationDialogTest, TheSlotEmptiesAtTheAnswerAndTheBoxGoesTwelveFramesLater) {
  ConfirmationDialog* box = AskAndOpen();
  ASSERT_NE(box, nullptr);
  MenuWidget* left = box->left;
  Step({0, PAD_BUTTON1, 0});
  EXPECT_EQ(gCurrentScreens.confirmation, nullptr);
  EXPECT_EQ(box->state, ConfirmationDialog::STATE_CLOSING);
  EXPECT_EQ(left->state, MenuWidget::STATE_SLIDE_OUT) << "the buttons close with it";
  // Eleven frames and then one more pin the box's end to exactly the twelfth.
  Steps(11);
  EXPECT_TRUE(Alive(box));
  Step();
  EXPECT_FALSE(Alive(box));
  // The buttons and the text get two more frames to disappear after their box.
  Steps(2);
  EXPECT_TRUE(Objects<ConfirmationDialog>().empty());
  EXPECT_TRUE(Objects<MenuWidget>().empty());
  EXPECT_TRUE(Objects<TextLayout>().empty());
}

TEST_F(ConfirmationDialogTest, ALongQuestionStartsAtTheLeftEdge) {
  // At 8 pixels a byte the question is 560 wide. Centring would give (490 - 560) / 2 = -35, but
  // the text starts at 0 instead.
  ConfirmationDialog* box = Ask(std::string(70, 'Q'));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->message->origin_x, 0);
}

TEST_F(ConfirmationDialogTest, ASecondBoxTakesTheSlotAndIsTheOneAnswered) {
  struct Case {
    const char* what;
    uint16_t first_input;  // pressed while only the first box reads input
    bool first_closing;
  };
  const Case cases[] = {
      // The first box answers alone; the script still waits on the second.
      {"the first box cancelled", PAD_BUTTON2, true},
      // The first box's focus on its no; both answer on the same frame.
      {"both answer together", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConfirmationDialog* first = AskAndOpen();
    ASSERT_NE(first, nullptr);
    ScreenObjectParams p{};
    p.SetPointer(17, "Again?");
    // The box is added directly, with its question in parameter 17, because the script is still
    // waiting on the first one.
    auto* second = static_cast<ConfirmationDialog*>(AddScreenObject(NewConfirmationDialog(), &p));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(gCurrentScreens.confirmation, second);

    gConfirmAnswer = -1;
    // The second box is still opening, so only the first reacts. The cast is needed because the
    // conditional yields an int, which braces will not narrow to 16 bits.
    Step({0, c.first_input, static_cast<uint16_t>(c.first_input ? 0 : PAD_RIGHT)});
    EXPECT_EQ(first->state == ConfirmationDialog::STATE_CLOSING, c.first_closing);
    if (!c.first_closing) {
      EXPECT_EQ(first->focused, first->right);
    }
    // The first box must not clear a slot that now belongs to the second, or the script would take
    // the cancel as its answer.
    EXPECT_EQ(gCurrentScreens.confirmation, second);
    Step();
    EXPECT_EQ(WaitKind, WAIT_CONFIRM);

    // The second box's yes is the answer the script reads.
    StepsUntil([second] { return second->state == ConfirmationDialog::STATE_CHOOSING; }, 20);
    EXPECT_EQ(second->focused, second->left);
    EXPECT_EQ(WaitKind, WAIT_CONFIRM);
    // When both are open, one press reaches both: the first has its focus on no and the second on
    // yes. The 0 below shows that the second one's answer stands.
    Step({0, PAD_BUTTON1, 0});
    EXPECT_EQ(first->state, ConfirmationDialog::STATE_CLOSING);
    EXPECT_EQ(gConfirmAnswer, 0);
    EXPECT_EQ(gCurrentScreens.confirmation, nullptr);
    Step();
    EXPECT_EQ(WaitKind, WAIT_IDLE);
    EXPECT_EQ(Var(VAR_CONFIRM_ANSWER), 1);
    Steps(14);
    EXPECT_TRUE(Objects<ConfirmationDialog>().empty());
    gGameContext->variables[100] = 0;
    TakeSounds();
  }
}

TEST_F(ConfirmationDialogTest, TheSavePointAsksFirstAndNoLetsTheScriptGoOn) {
  // Command 25 uses the same box and slot but its own wait kind.
  Run(Cmd(25, {"1"}) + Cmd(97, {"100", "1"}));
  auto* box = static_cast<ConfirmationDialog*>(gCurrentScreens.confirmation);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(WaitKind, WAIT_SAVE_CONFIRM);
  // "セーブしますか？"
  EXPECT_EQ(box->message->text, "\x83Z\x81[\x83u\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81H");
  StepsUntil([box] { return box->state == ConfirmationDialog::STATE_CHOOSING; }, 20);
  Step({0, PAD_BUTTON2, 0});
  // The script needs this further frame to see the empty slot and go on, without opening the save
  // menu.
  Step();
  EXPECT_EQ(Var(100), 1);
  EXPECT_EQ(gCurrentScreens.save_menu, nullptr);
}

}  // namespace
