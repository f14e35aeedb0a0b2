// The data side asks the user through the service without Qt headers and
// without an application object; its tests install the same responder.
#include "DialogResponder.h"
#include "DialogService.h"

#include <gtest/gtest.h>

TEST(DataSide, AsksThroughResponderWithoutApplication) {
  TDialogResponder responder;
  responder.Answer(mrOk);
  const int answer = MessageDlg(
      "Sie möchten eine VUMO Datenbank importieren, die mit einer anderen Version von VUMO erstellt wurde.",
      mtConfirmation, mbOKCancel);
  EXPECT_EQ(answer, mrOk);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].caption, "Bestätigung");
}

TEST(DataSide, WithoutResponderNorApplicationNothingIsConfirmed) {
  ASSERT_EQ(GetDialogResponder(), nullptr);
  EXPECT_EQ(MessageDlg("Frage", mtConfirmation, mbOKCancel), mrCancel);
  EXPECT_EQ(MessageDlg("Frage", mtConfirmation, mbYesNo), mrNo);
  EXPECT_EQ(MessageDlg("Hinweis", mtInformation, mbOK), mrOk);
  std::string path = "/tmp";
  EXPECT_FALSE(SelectDirectory("Ordner", path));
  EXPECT_EQ(path, "/tmp");
  EXPECT_FALSE(ShellOpen("/tmp/x.pdf"));
}
