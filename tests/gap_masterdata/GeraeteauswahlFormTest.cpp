/*
 * Runs the device picker against rows inserted into Devices. One test builds the form directly to
 * look at its list. The others go through SelectTestDevice, where a callback registered with the
 * responder works the modal form, and then compare the returned text with the form result the
 * responder recorded.
 */
#include "GeraeteauswahlForm.h"

#include "MasterDataTestSupport.h"

#include <QTest>

namespace {

class Geraeteauswahl : public MasterDataTest {
 protected:
  // The values go into the SQL text as they are, so they must not contain an apostrophe.
  static void AddDevice(const std::string& name, const std::string& maker) {
    Exec("INSERT INTO Devices (DevName, Manufacturer) VALUES ('" + name + "', '" + maker + "')");
  }
};

TEST_F(Geraeteauswahl, ListsNoStatementThenTheDevicesMakerFirst) {
  AddDevice("D1", "M1");
  AddDevice("D2", "M2");
  AddDevice("D3", "");
  TfrmGeraeteauswahl form;
  EXPECT_EQ(form.windowTitle(), "Geräteauswahl");
  EXPECT_EQ(form.size(), QSize(360, 89));
  std::vector<std::string> items;
  for (int i = 0; i < form.cmbGeraet->count(); ++i)
    items.push_back(form.cmbGeraet->itemText(i).toStdString());
  // A device without a maker keeps the separating blank, hence " D3".
  EXPECT_EQ(items, (std::vector<std::string>{"<keine Angabe>", "M1 D1", "M2 D2", " D3"}));
  EXPECT_EQ(form.cmbGeraet->currentIndex(), 0);
}

TEST_F(Geraeteauswahl, AnswersTheChosenTextWhateverClosesIt) {
  AddDevice("D1", "M1");
  AddDevice("D2", "M2");
  struct Case {
    const char* name;
    int index;
    bool escape;
    int result;
    const char* device;
  };
  // Escape changes the result to mrAbort but not the answer: index 2 gives "M2 D2" either way.
  // Index 0 answers an empty text, not its caption.
  const Case cases[] = {
      {"no statement, OK", 0, false, mrOk, ""},       {"first device, OK", 1, false, mrOk, "M1 D1"},
      {"second device, OK", 2, false, mrOk, "M2 D2"}, {"second device, Escape", 2, true, mrAbort, "M2 D2"},
      {"no statement, Escape", 0, true, mrAbort, ""},
  };
  for (const Case& c : cases) {
    // Forms recorded by the previous case would spoil the count of one below.
    responder.Clear();
    responder.AnswerForm([&](QDialog& form) {
      auto& picker = static_cast<TfrmGeraeteauswahl&>(form);
      picker.cmbGeraet->setCurrentIndex(c.index);
      if (c.escape) {
        Activate(picker);
        picker.cmbGeraet->setFocus();
        QTest::keyClick(picker.cmbGeraet, Qt::Key_Escape);
      } else {
        picker.btnOK->click();
      }
    });
    EXPECT_EQ(SelectTestDevice(nullptr), c.device) << c.name;
    ASSERT_EQ(responder.Forms().size(), 1u) << c.name;
    EXPECT_EQ(responder.Forms()[0].result, c.result) << c.name;
    EXPECT_EQ(frmGeraeteauswahl, nullptr);
  }
}

TEST_F(Geraeteauswahl, WithoutDevicesNothingIsAsked) {
  EXPECT_EQ(SelectTestDevice(nullptr), "");
  EXPECT_TRUE(responder.Forms().empty());
}

}  // namespace
