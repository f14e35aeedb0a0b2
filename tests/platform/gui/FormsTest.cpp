/*
 * Exercises the life of a modal window and the keyboard, closing and focus rules of TVumoForm.
 * ShowModalForm creates the window, keeps it in the caller's pointer while it is open, lets an
 * optional step prepare it, runs it, then frees it and clears the pointer. The tests watch this
 * through the shared frmSample pointer and a count of living forms, so a test must leave the
 * pointer null for the next one.
 */
#include "Controls.h"
#include "DialogResponder.h"
#include "Forms.h"
#include "WindowTestSupport.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Sample window whose flags switch its reactions: refuseClose vetoes closing, escapeCancels turns
// Escape into a cancel. Its counters record how often it was shown and how many instances exist.
class TfrmSample : public TVumoForm {
 public:
  explicit TfrmSample(QWidget* owner = nullptr) : TVumoForm(owner) {
    edtName = new TEdit(this);
    edtName->setGeometry(8, 8, 120, 21);
    btnOk = new QPushButton("&Ok", this);
    btnOk->setGeometry(8, 40, 75, 25);
    btnOk->setDefault(true);
    btnAbbrechen = new QPushButton("&Abbrechen", this);
    btnAbbrechen->setGeometry(90, 40, 75, 25);
    ConnectHandler(btnOk, &QPushButton::clicked, this, &TfrmSample::btnOkClick);
    ConnectHandler(btnAbbrechen, &QPushButton::clicked, this, &TfrmSample::btnAbbrechenClick);
    ++alive;
  }
  ~TfrmSample() override { --alive; }

  // Setting a result also asks the window to close, so it passes through FormCloseQuery and can be
  // refused.
  void btnOkClick() { setModalResult(mrOk); }
  void btnAbbrechenClick() { setModalResult(mrCancel); }

  TEdit* edtName;
  QPushButton* btnOk;
  QPushButton* btnAbbrechen;
  int shows = 0;
  bool refuseClose = false;
  bool escapeCancels = false;
  static int alive;

 protected:
  void FormShow() override { ++shows; }
  void FormCloseQuery(bool& canClose) override { canClose = !refuseClose; }
  void FormKeyPress(char16_t& key) override {
    // 27 is the character code of Escape.
    if (escapeCancels && key == 27) btnAbbrechenClick();
  }
};
int TfrmSample::alive = 0;

TfrmSample* frmSample = nullptr;

TEST(ModalForm, CreationFailureShowsMessage) {
  struct Case {
    const char* name;
    std::function<TfrmSample*()> create;
  };
  // A null result and an exception thrown during creation must look the same to the caller: one
  // error box, mrNone, and a pointer that is still null.
  const Case cases[] = {
      {"yields nothing", [] { return static_cast<TfrmSample*>(nullptr); }},
      {"throws", []() -> TfrmSample* { throw std::bad_alloc(); }},
  };
  for (const Case& c : cases) {
    TDialogResponder responder;
    EXPECT_EQ(ShowModalForm(frmSample, c.create), mrNone) << c.name;
    ASSERT_EQ(responder.Boxes().size(), 1u) << c.name;
    EXPECT_EQ(responder.Boxes()[0].kind, mtError) << c.name;
    EXPECT_EQ(responder.Boxes()[0].text, "Formular konnte nicht erstellt werden.") << c.name;
    EXPECT_EQ(responder.Boxes()[0].buttons, mbOK) << c.name;
    EXPECT_TRUE(responder.Forms().empty()) << c.name;
    EXPECT_EQ(frmSample, nullptr) << c.name;
  }
}

TEST(ModalForm, ShowsFreesAndResets) {
  TDialogResponder responder;
  TfrmSample* seenInSlot = nullptr;
  // Runs while the window is open, the only time the pointer is filled. The click sets mrOk, which
  // ends the modal run.
  responder.AnswerForm([&](QDialog& form) {
    seenInSlot = frmSample;
    EXPECT_EQ(&form, frmSample);
    EXPECT_TRUE(form.isVisible());
    QTest::mouseClick(frmSample->btnOk, Qt::LeftButton);
  });
  EXPECT_EQ(ShowModalForm(frmSample, [] { return new TfrmSample; }), mrOk);
  EXPECT_NE(seenInSlot, nullptr);
  EXPECT_EQ(frmSample, nullptr);
  EXPECT_EQ(TfrmSample::alive, 0);
  ASSERT_EQ(responder.Forms().size(), 1u);
  EXPECT_EQ(responder.Forms()[0].result, mrOk);
  EXPECT_TRUE(responder.Boxes().empty());
}

TEST(ModalForm, OpenWindowIsNotOpenedAgain) {
  TDialogResponder responder;
  TfrmSample open;
  // A filled pointer marks the window as open, so the factory is not called. This form lives on
  // the stack and the pointer is left as it was, so the test has to clear it itself.
  frmSample = &open;
  int created = 0;
  EXPECT_EQ(ShowModalForm(frmSample,
                          [&] {
                            ++created;
                            return new TfrmSample;
                          }),
            mrNone);
  EXPECT_EQ(created, 0);
  EXPECT_EQ(frmSample, &open);
  EXPECT_TRUE(responder.Forms().empty());
  frmSample = nullptr;
}

TEST(ModalForm, PrepareCanKeepItHidden) {
  TDialogResponder responder;
  // A prepare step returning false skips the modal run, yet the window already exists and must
  // still be freed.
  EXPECT_EQ(ShowModalForm(
                frmSample, [] { return new TfrmSample; }, [](TfrmSample&) { return false; }),
            mrNone);
  EXPECT_TRUE(responder.Forms().empty());
  EXPECT_EQ(TfrmSample::alive, 0);
  EXPECT_EQ(frmSample, nullptr);
}

TEST(ModalForm, ExceptionWhileOpenStillFreesTheWindow) {
  TDialogResponder responder;
  // Unlike a failure during creation, an exception from the prepare step reaches the caller, but
  // only after the window is freed and the pointer cleared.
  EXPECT_THROW(
      ShowModalForm(
          frmSample, [] { return new TfrmSample; }, [](TfrmSample&) { throw std::runtime_error("kaputt"); }),
      std::runtime_error);
  EXPECT_EQ(TfrmSample::alive, 0);
  EXPECT_EQ(frmSample, nullptr);
}

TEST(ModalForm, UnansweredWindowEndsByItsCloseBox) {
  TDialogResponder responder;
  int shows = 0;
  // The form is gone when the call returns, so its counter is copied when finished fires. This
  // prepare step returns nothing, which counts as consent to show.
  EXPECT_EQ(ShowModalForm(
                frmSample, [] { return new TfrmSample; },
                [&](TfrmSample& f) { QObject::connect(&f, &QDialog::finished, [&] { shows = f.shows; }); }),
            mrCancel);
  EXPECT_EQ(shows, 1);  // FormShow ran once
}

TEST(TVumoForm, CloseBoxGivesCancelUnlessRefused) {
  TfrmSample form;
  form.show();
  EXPECT_EQ(form.shows, 1);
  form.refuseClose = true;
  form.close();
  EXPECT_TRUE(form.isVisible());
  // The refused mrOk must not stick: once closing is allowed again, the close box yields mrCancel.
  form.setModalResult(mrOk);
  EXPECT_TRUE(form.isVisible());
  form.refuseClose = false;
  form.close();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.ModalResult(), mrCancel);
}

TEST(TVumoForm, EscapeAndEnterDoOnlyWhatTheWindowSays) {
  struct Case {
    const char* name;
    bool keyPreview;
    bool escapeCancels;
    Qt::Key key;
    bool closes;
    int result;
  };
  const Case cases[] = {
      {"escape without own handling", false, false, Qt::Key_Escape, false, mrNone},
      {"escape with key preview but no handling", true, false, Qt::Key_Escape, false, mrNone},
      {"escape clicks cancel by key preview", true, true, Qt::Key_Escape, true, mrCancel},
      {"enter in an edit presses the default button", false, false, Qt::Key_Return, true, mrOk},
  };
  for (const Case& c : cases) {
    TfrmSample form;
    form.setKeyPreview(c.keyPreview);
    form.escapeCancels = c.escapeCancels;
    form.show();
    // Focus must sit in the edit, not on a button, or Enter would press the focused button instead
    // of the default one.
    ASSERT_TRUE(ActivateAt(form, form.edtName)) << c.name;
    QTest::keyClick(QApplication::focusWidget(), c.key);
    EXPECT_EQ(!form.isVisible(), c.closes) << c.name;
    EXPECT_EQ(form.ModalResult(), c.result) << c.name;
  }
}

TEST(TVumoForm, EnterWithoutDefaultButtonDoesNothing) {
  TfrmSample form;
  form.btnOk->setDefault(false);
  // Push buttons inside a dialog are auto-default from the start, so clearing the default alone
  // would still let Enter press one of them.
  form.btnOk->setAutoDefault(false);
  form.btnAbbrechen->setAutoDefault(false);
  form.show();
  ASSERT_TRUE(ActivateAt(form, form.edtName));
  QTest::keyClick(form.edtName, Qt::Key_Return);
  EXPECT_TRUE(form.isVisible());
}

TEST(TVumoForm, FocusLeaveRunsOnlyWithinTheWindow) {
  TDialogResponder responder;
  TfrmSample form;
  auto* edtOther = new TEdit(&form);
  int exits = 0;
  ConnectExit(form.edtName, [&] {
    // Moving the focus back from inside the handler must not set it off again; the count of one
    // after the Tab move proves that.
    ++exits;
    MessageDlg("Bitte prüfen Sie die Eingabe.", mtWarning, mbOK);
    form.edtName->setFocus();  // put the focus back after the message
  });
  form.show();
  ASSERT_TRUE(ActivateAt(form, form.edtName));

  edtOther->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(QApplication::focusWidget(), form.edtName);
  EXPECT_EQ(responder.Boxes().size(), 1u);

  TfrmSample other;  // another window taking the activation
  other.show();
  QApplication::setActiveWindow(&other);
  // Without waiting for the activation the count below would be checked too early and prove
  // nothing. Losing the focus to another window is not leaving the field, so it stays at one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(exits, 1);
}

}  // namespace
