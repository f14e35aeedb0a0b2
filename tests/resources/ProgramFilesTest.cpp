// What the build lays out beside the program: every picture the windows
// load, the installation guide and the desktop entry.
#include "DbTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Names are relative to the build's program folder and may hold subfolders or spaces.
std::string Built(const std::string& name) { return TestProgramFolder::BuiltProgramDir() + "/" + name; }

// More than one colour: a picture, not an empty area.
bool ShowsSomething(const QImage& image) {
  // Both loops stop at the second colour, so a normal picture costs a few pixels and a plain one
  // is read to its end. An image without pixels gives false.
  std::set<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < 2; ++y)
    for (int x = 0; x < image.width() && colours.size() < 2; ++x) colours.insert(image.pixel(x, y));
  return colours.size() > 1;
}

// The folders an installed program folder has, made by the build as by
// tools/run: an older database's upgrade writes its backup into Backups.
TEST(ProgramFiles, TheBuildLaysOutTheProgramsFolders) {
  for (const char* sub : {"DB", "Backups", "ZQTAB", "ZQTAB/FAILED", "Reports", "Icons"})
    EXPECT_TRUE(fs::is_directory(Built(sub))) << sub;
}

struct TPicture {
  const char* file;
  int width;
  int height;
};

// Sizes are in pixels and compared exactly, so a picture redrawn at another size needs its row
// changed too.
const TPicture kPictures[] = {
    {"Icons/Background.jpg", 760, 610},
    {"Icons/Background_Large.jpg", 1920, 1200},
    {"Icons/qvt_logo.bmp", 280, 90},
    {"Icons/sort_arrow_up.bmp", 11, 8},
    {"Icons/sort_arrow_down.bmp", 11, 8},
    {"Icons/taskbar_notification.png", 371, 49},
    {"Icons/vumo_16.png", 16, 16},
    {"Icons/vumo_22.png", 22, 22},
    {"Icons/vumo_32.png", 32, 32},
    {"Icons/vumo_48.png", 48, 48},
    {"Icons/vumo.png", 256, 256},
    {"Icons/Menu/backup.png", 16, 16},
    {"Icons/Menu/help.png", 16, 16},
    {"Icons/Menu/help_32.png", 32, 32},
    {"Icons/Plaketten/AU_Nachweis.bmp", 64, 64},
    {"Icons/Plaketten/GAS_Nachweis.bmp", 64, 64},
    {"Icons/Plaketten/kfz_klebesiegel.bmp", 64, 64},
    {"Icons/Plaketten/feinstaub_rot_klein.bmp", 48, 48},
    {"Icons/Plaketten/feinstaub_gelb_klein.bmp", 48, 48},
    {"Icons/Plaketten/feinstaub_gruen_klein.bmp", 48, 48},
    {"Icons/Plaketten/Plakette_braun.bmp", 64, 64},
    {"Icons/Plaketten/Plakette_pink.bmp", 64, 64},
    {"Icons/Plaketten/Plakette_gruen.bmp", 64, 64},
    {"Icons/Plaketten/Plakette_orange.bmp", 64, 64},
    {"Icons/Plaketten/Plakette_blau.bmp", 64, 64},
    {"Icons/Plaketten/Plakette_gelb.bmp", 64, 64},
};

class Picture : public ::testing::TestWithParam<TPicture> {};

TEST_P(Picture, IsLaidOutAndLoads) {
  // QImage reports a missing file and an undecodable one alike, as a null image. The test stops
  // there, since size and pixels would say nothing more.
  const QImage image(QString::fromStdString(Built(GetParam().file)));
  ASSERT_FALSE(image.isNull()) << GetParam().file;
  EXPECT_EQ(image.size(), QSize(GetParam().width, GetParam().height));
  EXPECT_TRUE(ShowsSomething(image));
}

INSTANTIATE_TEST_SUITE_P(ProgramFolder, Picture, ::testing::ValuesIn(kPictures), [](const auto& info) {
  // Test names may hold letters, digits and underscores and must be unique. "Icons/vumo_16.png"
  // becomes "vumo_16"; as the folder is dropped, two pictures with the same stem in different
  // folders would clash.
  std::string name = fs::path(info.param.file).stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

// The grid takes the bottom-left pixel's colour as transparent: it must be
// background, not arrow.
TEST(SortArrows, BottomLeftPixelIsBackground) {
  for (const char* file : {"Icons/sort_arrow_up.bmp", "Icons/sort_arrow_down.bmp"}) {
    const QImage image(QString::fromStdString(Built(file)));
    ASSERT_FALSE(image.isNull()) << file;
    // QImage counts rows from the top, so the last row is height - 1, which is 7 for these 8-pixel
    // pictures.
    EXPECT_EQ(image.pixel(0, image.height() - 1), qRgb(0xf0, 0xf0, 0xf0)) << file;
    // A point near the middle of the 11 by 8 picture has to differ, or a picture of plain
    // background would pass.
    EXPECT_NE(image.pixel(5, 3), qRgb(0xf0, 0xf0, 0xf0)) << file << ": the arrow";
  }
}

// Gives what the command writes to its standard output. A command that cannot be started yields an
// empty string, and its exit status is not looked at, so a failure shows up as text the caller
// does not find.
std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

TEST(InstallationGuide, HasItsSections) {
  const std::string guide = Built("VUMO Installationsanleitung.pdf");
  ASSERT_TRUE(fs::exists(guide));
  // The quotes hold the file name's spaces together, and "-" sends the text to standard output
  // instead of a file. The search below matches bytes, so the encoding has to be that of the
  // literals.
  const std::string text = CommandOutput("pdftotext -enc UTF-8 '" + guide + "' - 2>/dev/null");
  for (const char* section :
       {"VUMO 5 – Installationsanleitung", "Was VUMO ist", "Installation und Start", "tools/run",
        "tools/test", "Der Programmordner", "Die Datei registry.ini", "AwnFilesInbox",
        "Der Importordner der Prüfgeräte", "Datensicherung und Wiederherstellung", "Der erste Start",
        "Protokolldateien", "Was VUMO nicht tut",
        // names and commands whole, never broken at a hyphen or slash
        "tools/install-deps", "VUMO-Factory.db", "~/.local/share/applications", "die zehn neuesten"})
    EXPECT_NE(text.find(section), std::string::npos) << section;
}

// A file that cannot be opened gives an empty string, which the callers' checks then fail on.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The line break before the key ties the match to a line's start, so "Exec" is not found inside
// "TryExec"; a key on the very first line is not found either. The 2 skips that line break and the
// "=": in "\nIcon=/a" the match is at 0 and the value starts at 6. A value on a last line without
// a line break runs to the end of the text.
std::string Key(const std::string& entry, const std::string& key) {
  const size_t at = entry.find("\n" + key + "=");
  if (at == std::string::npos) return {};
  const size_t from = at + key.size() + 2;
  return entry.substr(from, entry.find('\n', from) - from);
}

TEST(DesktopEntry, StartsTheProgramWithItsIcon) {
  const std::string entry = ReadAll(Built("vumo.desktop"));
  ASSERT_FALSE(entry.empty());
  // Exec holds its path in double quotes, Icon holds it bare.
  EXPECT_EQ(Key(entry, "Exec"), "\"" + Built("vumo") + "\"");
  EXPECT_EQ(Key(entry, "Icon"), Built("Icons/vumo.png"));
  EXPECT_FALSE(QImage(QString::fromStdString(Key(entry, "Icon"))).isNull());
}

// tools/run writes the entry again with the folder it starts from: a moved
// program folder gets an entry that names where it now is.
TEST(DesktopEntry, IsWrittenForTheFolderItNowStandsIn) {
  // The space and the "&" must reach the entry unchanged, and the process id keeps test runs at
  // the same time apart.
  const fs::path moved = fs::temp_directory_path() / ("vumo moved & co " + std::to_string(getpid()));
  fs::create_directories(moved);
  // Without the single quotes the shell would split the path at its spaces and take "&" as its own
  // operator.
  const std::string command = std::string(VUMO_SOURCE_DIR) + "/tools/desktop-entry '" + moved.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::string entry = ReadAll((moved / "vumo.desktop").string());
  // The moved folder holds neither program nor picture, so these paths can come from the folder's
  // name alone.
  EXPECT_EQ(Key(entry, "Exec"), "\"" + (moved / "vumo").string() + "\"");
  EXPECT_EQ(Key(entry, "Path"), moved.string());
  EXPECT_EQ(Key(entry, "Icon"), (moved / "Icons" / "vumo.png").string());
  fs::remove_all(moved);
}

}  // namespace
