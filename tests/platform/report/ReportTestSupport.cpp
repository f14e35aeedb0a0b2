/*
 * Sets up a small table wired to a report component, reads the laid-out pages back as plain texts,
 * and scripts the dialogs that lead to a PDF. The two report handlers log their calls in one
 * shared list, so a test can check the order in which they ran. Results are looked at in two ways:
 * through the boxes of the page model, or through pdftotext run on the saved file. Dialog answers
 * are queued before the print or preview they answer.
 */
#include "ReportTestSupport.h"

#include "DialogResponder.h"
#include "ReportForms.h"

#include <QFileDialog>
#include <QPushButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

std::string ReportFixture(const std::string& name) {
  return std::string(VUMO_FIXTURES_DIR) + "/report/" + name;
}

std::string WriteTempFile(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  // The stream is a temporary, so the file is written and closed when this statement ends and can
  // be read at once. Binary mode keeps line ends as given.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TReportWindow::TReportWindow() {
  VTTest.AddField("Kennzeichen", ftString, 20);
  VTTest.AddField("Name", ftString, 128);
  VTTest.AddField("Anzahl", ftInteger);
  LL.DbAddTable(VTTest.Name(), VTTest.Name());
  // The handlers capture this, so the window must stay where it was built for as long as LL can
  // call them.
  LL.OnDefineVariables = [this](TReportComponent& sender, bool, int&, bool&) {
    calls.push_back("variables");
    sender.DefineVariable("Globals.Jahr", "2024");
    sender.DefineVariable("Globals.Kontrollnummer", "AU-1234");
  };
  LL.OnDefineFields = [this](TReportComponent& sender, bool, int& percentage, bool& last) {
    calls.push_back("fields");
    DefineFieldsFromRecord(sender, VTTest, percentage, last);
  };
}

void TReportWindow::Fill(const std::vector<std::vector<std::string>>& rows, bool emptyFirst) {
  VTTest.Clear();
  // Posting without setting a field gives a record of nulls, so two rows make three records by
  // default.
  if (emptyFirst) {
    VTTest.Append();
    VTTest.Post();
  }
  for (const auto& row : rows) {
    VTTest.Append();
    // Values go in by field index; a shorter row leaves its last fields null.
    for (size_t i = 0; i < row.size(); ++i) VTTest.Fields(static_cast<int>(i))->SetAsString(row[i]);
    VTTest.Post();
  }
  VTTest.First();
}

std::vector<std::string> PageTexts(const TReportPage& page) {
  std::vector<const TReportBox*> boxes;
  for (const TReportBox& b : page.boxes)
    if (!b.text.empty()) boxes.push_back(&b);
  // Lines are told apart by exact y, so boxes 0.1 apart are two lines here, while LowestLineTexts
  // allows for almost 0.5.
  std::stable_sort(boxes.begin(), boxes.end(), [](const TReportBox* a, const TReportBox* b) {
    return a->y != b->y ? a->y < b->y : a->x < b->x;
  });
  std::vector<std::string> texts;
  for (const TReportBox* b : boxes) texts.push_back(b->text);
  return texts;
}

std::vector<std::string> LowestLineTexts(const TReportPage& page, double bodyBottom) {
  // Stays -1 when no text lies above bodyBottom.
  double lowest = -1;
  for (const TReportBox& b : page.boxes)
    if (!b.text.empty() && b.y < bodyBottom) lowest = std::max(lowest, b.y);
  std::vector<std::string> texts;
  for (const TReportBox& b : page.boxes)
    if (!b.text.empty() && std::abs(b.y - lowest) < 0.5) texts.push_back(b.text);
  return texts;
}

int CountText(const TReportDocument& doc, const std::string& text) {
  int n = 0;
  for (const TReportPage& p : doc.pages)
    for (const TReportBox& b : p.boxes) n += b.text == text;
  return n;
}

const TReportBox* FindBox(const TReportPage& page, const std::string& text) {
  for (const TReportBox& b : page.boxes)
    if (b.text == text) return &b;
  return nullptr;
}

std::string PdfText(const std::string& pdf) {
  if (const char* keep = std::getenv("VUMO_KEEP_PDF_DIR")) {
    std::error_code error;  // keeping a copy to look at is no part of the test
    std::filesystem::copy_file(pdf, std::filesystem::path(keep) / std::filesystem::path(pdf).filename(),
                               std::filesystem::copy_options::overwrite_existing, error);
  }
  const std::string out = pdf + ".txt";
  const std::string cmd = "pdftotext -layout -enc UTF-8 '" + pdf + "' '" + out + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) return {};
  std::ifstream in(out, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(out);
  return text;
}

void AnswerPrintIntoPdf(TDialogResponder& responder, const std::string& pdf) {
  responder.AnswerForm([](QDialog& d) { static_cast<TfrmReportPrintOptions&>(d).btnOkClick(); });
  AnswerPreviewIntoPdf(responder, pdf);
}

void AnswerPreviewIntoPdf(TDialogResponder& responder, const std::string& pdf) {
  responder.AnswerForm([&responder, pdf](QDialog& d) {
    auto& preview = static_cast<TfrmReportPreview&>(d);
    // Queued before the click, because the click is what opens the file picker. The path is
    // captured by value, since these answers run after the function has returned.
    responder.AnswerForm([pdf](QDialog& picker) {
      static_cast<QFileDialog&>(picker).selectFile(QString::fromStdString(pdf));
      picker.accept();
    });
    preview.btnSavePdf->click();
  });
}
