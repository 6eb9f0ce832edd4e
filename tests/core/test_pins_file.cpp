/*
 * Checks how the pins in the [zd] section of an ini file are read and rewritten, down to the exact
 * bytes. A PinsFile is loaded from a path, lists its pins, takes a whole new list through setPins
 * and gives the result through bytes() or save(). The saved file is then read again with Pins, so
 * the two classes have to agree on the format.
 */
#include "division/pins_file.h"

#include <gtest/gtest.h>

#include "division/pins.h"
#include "platform/files.h"
#include "support/temp_dir.h"

using namespace qv::division;

namespace {

// ASSERT_TRUE returns from this helper only, so after a failed write the calling test still runs
// on.
void write(const std::filesystem::path& path, const std::string& bytes) {
    ASSERT_TRUE(qv::platform::writeWholeFile(
        path, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
}

TEST(PinsFile, ChangesOnlyThePinKeysOfTheSection) {
    qv::testing::TempDir dir;
    const auto path = dir / "h.ini";
    write(path,
          "; pins for the autumn intake\r\n"
          "[other]\r\na=keep\r\n"
          "[ ZD ]\r\n; a comment inside\r\nb=2001\r\nb1=4\r\nA=1001\r\na1=3\r\nnote=x\r\nc=1001\r\n"
          "c1=9\r\n"
          "[last]\r\nz=1\r\n");
    PinsFile file = PinsFile::load(path);
    ASSERT_TRUE(file.readable());
    const auto pins = file.pins();  // letter order; 1001 again under c is not listed twice
    ASSERT_EQ(pins.size(), 2u);
    EXPECT_EQ(pins[0].studentNumber, "1001");
    EXPECT_EQ(pins[0].classNumber, 3);
    EXPECT_EQ(pins[1].studentNumber, "2001");
    EXPECT_EQ(pins[1].classNumber, 4);

    // The new list is lettered afresh in its own order: 3001 gets a and a1, the entry without a
    // number uses up no letter, and 1001 gets b and b1. The old c pair goes, while note=x stays.
    file.setPins({{"3001", 2}, {"", 5}, {"1001", 1}});
    ASSERT_TRUE(file.save(path));
    std::vector<uint8_t> raw;
    ASSERT_TRUE(qv::platform::readWholeFile(path, raw));
    EXPECT_EQ(std::string(raw.begin(), raw.end()),
              "; pins for the autumn intake\r\n"
              "[other]\r\na=keep\r\n"
              "[ ZD ]\r\n; a comment inside\r\na=3001\r\na1=2\r\nb=1001\r\nb1=1\r\nnote=x\r\n"
              "[last]\r\nz=1\r\n");
    // The division reads what the dialog wrote.
    const Pins read(path);
    ASSERT_NE(read.find("3001"), nullptr);
    EXPECT_EQ(*read.find("3001"), 2);
    EXPECT_EQ(*read.find("1001"), 1);
    EXPECT_EQ(read.find("2001"), nullptr);
}

TEST(PinsFile, AMissingFileOrSectionIsAdded) {
    qv::testing::TempDir dir;
    PinsFile none = PinsFile::load(dir / "none.ini");
    EXPECT_TRUE(none.readable());
    EXPECT_TRUE(none.pins().empty());
    none.setPins({{"1024", 3}});
    EXPECT_EQ(none.bytes(), "[zd]\r\na=1024\r\na1=3\r\n");

    write(dir / "lf.ini", "[x]\ny=1");
    PinsFile lf = PinsFile::load(dir / "lf.ini");
    lf.setPins({{"7", 2}});
    // The file's own LF is used, not the CRLF of a new file, and y=1 first gets the line end it
    // lacked; otherwise [zd] would run on in its line.
    EXPECT_EQ(lf.bytes(), "[x]\ny=1\n[zd]\na=7\na1=2\n");
    // A file saved as UTF-16 is read as the division reads it, and written back as GBK.
    write(dir / "u16.ini", std::string("\xFF\xFE[\0z\0d\0]\0\n\0a\0=\0"
                                       "5\0\n\0a\0"
                                       "1\0=\0"
                                       "2\0",
                                       28));
    PinsFile wide = PinsFile::load(dir / "u16.ini");
    ASSERT_EQ(wide.pins().size(), 1u);
    EXPECT_EQ(wide.pins()[0].studentNumber, "5");
    EXPECT_EQ(wide.bytes(), "[zd]\na=5\na1=2");
}

}  // namespace
