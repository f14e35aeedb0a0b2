// Build tool: draws the program's pictures from their SVG sources and sets
// the installation guide as PDF, both into the program folder.
//   vumo_make_resources pictures <list> <source folder> <program folder> <stamp>
//   vumo_make_resources guide <markdown file> <pdf file>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

int Fail(const QString& message) {
  std::fprintf(stderr, "vumo_make_resources: %s\n", qPrintable(message));
  return 1;
}

// An empty file gives an empty string with ok true, so callers must test ok and not the text.
QString ReadText(const QString& path, bool& ok) {
  QFile file(path);
  ok = file.open(QIODevice::ReadOnly);
  return ok ? QString::fromUtf8(file.readAll()) : QString();
}

// mkpath also succeeds when the folder is already there, so this can run before every write.
bool MakeParent(const QString& path) { return QDir().mkpath(QFileInfo(path).absolutePath()); }

// The source fills the picture; a source of another aspect is cut at the
// edges, not squeezed.
QImage Draw(QSvgRenderer& svg, int width, int height, const QColor& background) {
  // A new QImage holds undefined pixels, so it is filled before drawing; an invalid colour means a
  // transparent ground.
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(background.isValid() ? background : QColor(Qt::transparent));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QSizeF box = svg.viewBoxF().size();
  // The larger factor covers both sides. A 100 x 100 source for a 200 x 100 picture gives max(2,
  // 1) = 2, so it is drawn 200 x 200 from y = -50 and loses 50 pixels at the top and at the
  // bottom.
  const double scale = std::max(width / box.width(), height / box.height());
  const QSizeF drawn = box * scale;
  svg.render(&painter, QRectF((width - drawn.width()) / 2, (height - drawn.height()) / 2, drawn.width(),
                              drawn.height()));
  painter.end();
  return image;
}

// Works through the list one picture per line. The first error ends the run with 1; pictures
// written before it stay, but the stamp is not written.
int Pictures(const QString& listPath, const QString& sourceDir, const QString& programDir,
             const QString& stamp) {
  bool ok = false;
  const QString list = ReadText(listPath, ok);
  if (!ok) return Fail("cannot read " + listPath);
  int lineNumber = 0;
  for (const QString& rawLine : list.split('\n')) {
    ++lineNumber;
    const QString line = rawLine.trimmed();
    // Only a "#" at the start makes a comment, so a colour such as bg=#ffffff further along a line
    // is kept.
    if (line.isEmpty() || line.startsWith('#')) continue;
    // Fields are split at white space, so neither a path nor a value can contain a blank.
    const QStringList fields = line.split(QRegularExpression("\\s+"));
    if (fields.size() < 4)
      return Fail(QString("%1:%2: output, source, width and height expected").arg(listPath).arg(lineNumber));
    const QString output = programDir + '/' + fields[0];
    QString svgText = ReadText(sourceDir + '/' + fields[1], ok);
    if (!ok) return Fail("cannot read " + fields[1]);
    // toInt gives 0 for text that is no number; the size check before drawing then refuses the
    // line.
    const int width = fields[2].toInt();
    const int height = fields[3].toInt();
    QColor background;
    for (int i = 4; i < fields.size(); ++i) {
      const int equals = fields[i].indexOf('=');
      // Refuses both a missing "=" (-1) and an empty name (0). Later "=" signs belong to the
      // value: a=b=c gives the name a and the value b=c.
      if (equals < 1) return Fail(QString("%1:%2: name=value expected").arg(listPath).arg(lineNumber));
      const QString name = fields[i].left(equals);
      const QString value = fields[i].mid(equals + 1);
      // bg sets the ground of the picture; any other name fills its {{name}} marks throughout the
      // SVG text.
      if (name == "bg")
        background = QColor(value);
      else
        svgText.replace("{{" + name + "}}", value);
    }
    // Checked after all parameters are applied, so a remaining "{{" is a mark that no parameter
    // filled.
    if (svgText.contains("{{"))
      return Fail(QString("%1:%2: a value of %3 is missing").arg(listPath).arg(lineNumber).arg(fields[1]));
    const QString suffix = QFileInfo(output).suffix().toLower();
    const bool opaque = suffix == "bmp" || suffix == "jpg";
    // These formats are saved without transparency, so they get a white ground unless bg named a
    // valid colour.
    if (opaque && !background.isValid()) background = Qt::white;
    QSvgRenderer svg(svgText.toUtf8());
    if (!svg.isValid() || width <= 0 || height <= 0)
      return Fail(QString("%1:%2: cannot draw %3").arg(listPath).arg(lineNumber).arg(fields[1]));
    QImage image = Draw(svg, width, height, background);
    if (opaque) image = image.convertToFormat(QImage::Format_RGB32);
    // The quality 92 is for jpg alone; -1 leaves the other formats at Qt's default.
    if (!MakeParent(output) || !image.save(output, nullptr, suffix == "jpg" ? 92 : -1))
      return Fail("cannot write " + output);
  }
  // Reached only when every picture in the list was written, so a new stamp marks a complete run.
  QFile mark(stamp);
  if (!MakeParent(stamp) || !mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return Fail("cannot write " + stamp);
  return 0;
}

int Guide(const QString& markdownPath, const QString& pdfPath) {
  bool ok = false;
  const QString markdown = ReadText(markdownPath, ok);
  if (!ok) return Fail("cannot read " + markdownPath);
  QTextDocument document;
  document.setDefaultFont(QFont("Liberation Sans", 10));
  document.setMarkdown(markdown);
  // Code in the guide in the program's own font family, not the system's
  // monospace, so the PDF carries only the fonts the installation brings.
  std::vector<std::pair<int, int>> code;  // first, length; changed after the walk
  // The ranges are only collected here, because changing formats during the walk could split or
  // join the fragments it is iterating over.
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const bool codeBlock = QFontInfo(block.charFormat().font()).fixedPitch();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      if (fragment.isValid() &&
          (codeBlock || format.fontFixedPitch() || QFontInfo(format.font()).fixedPitch()))
        code.emplace_back(fragment.position(), fragment.length());
    }
  }
  QTextCharFormat mono;
  mono.setFontFamilies({QStringLiteral("Liberation Mono")});
  mono.setFontFixedPitch(true);
  // Changing the font moves no text, so the collected positions still hold for the joiners below.
  // The merge sets only the properties in mono and keeps others, such as bold.
  for (const auto& [first, length] : code) {
    QTextCursor cursor(&document);
    cursor.setPosition(first);
    cursor.setPosition(first + length, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(mono);
  }
  // A name or command stays on one line: a word joiner (not in the PDF's
  // text) after each "-" and "/" keeps the line from breaking there, so
  // "tools/install-deps" reads and copies whole.
  for (auto range = code.rbegin(); range != code.rend(); ++range) {
    // Ranges and characters are visited from back to front, because each insertion shifts all text
    // after it.
    const auto [first, length] = *range;
    // Starts at the last but one character, so a sign that ends the range gets no joiner. For
    // "a-b/c" at position 10, length 5, pos starts at 13 on "/" and inserts at 14, then finds "-"
    // at 11 and inserts at 12. A range of one character is passed over.
    for (int pos = first + length - 2; pos >= first; --pos) {
      const QChar c = document.characterAt(pos);
      if (c != '-' && c != '/') continue;
      QTextCursor cursor(&document);
      cursor.setPosition(pos + 1);
      cursor.insertText(QString(QChar(0x2060)), mono);
    }
  }
  if (!MakeParent(pdfPath)) return Fail("cannot write " + pdfPath);
  // Written beside and renamed, so a failed run leaves no half guide.
  const QString partial = pdfPath + ".part";
  {
    // The inner block destroys the writer, which finishes the file, before its size is read and it
    // is renamed.
    QPdfWriter writer(partial);
    writer.setTitle("VUMO Installationsanleitung");
    writer.setCreator("VUMO");
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    document.print(&writer);
  }
  // QFile::rename does not replace an existing file, so the old guide has to go first. The result
  // needs no check: there may be no old guide, and one that stays makes the rename fail.
  QFile::remove(pdfPath);
  if (QFileInfo(partial).size() == 0 || !QFile::rename(partial, pdfPath))
    return Fail("cannot write " + pdfPath);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before the application object, which picks its platform plugin when constructed.
  // Offscreen lets the tool run without a display; a value already set in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QStringList args = application.arguments();
  // The sizes include the program name: 6 is the name, the mode and four paths.
  if (args.size() == 6 && args[1] == "pictures") return Pictures(args[2], args[3], args[4], args[5]);
  if (args.size() == 4 && args[1] == "guide") return Guide(args[2], args[3]);
  return Fail("usage: pictures <list> <source folder> <program folder> <stamp> | guide <markdown> <pdf>");
}
