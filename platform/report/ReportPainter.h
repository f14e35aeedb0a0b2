#pragma once
// Painting of the page model: onto any QPainter, into a PDF file, to a
// printer. Text stays text (the PDF carries it, pdftotext reads it back).
#include "ReportPage.h"

#include <string>

class QPainter;
class QPrinter;
class QImage;

// Paints page on painter, whose device has dpi dots per inch.
void PaintReportPage(QPainter& painter, const TReportPage& page, double dpi);

// The page as an image of zoom × its size at 96 dpi (the preview).
QImage RenderReportPageImage(const TReportPage& page, double zoom);

// Writes every page into a PDF file for the user (WriteOutputFile: a fresh
// temporary file, renamed over path when whole); false when the file is
// refused (refusal, when given, gets the reason), cannot be written or the
// document has no page.
bool WriteReportPdf(const TReportDocument& doc, const std::string& path, const std::string& title,
                    std::string* refusal = nullptr);

// Sends every page to printer, whose page size follows each page.
bool PrintReportDocument(const TReportDocument& doc, QPrinter& printer);
