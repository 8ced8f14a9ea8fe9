#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "apply/application_writer.h"
#include "apply/form_screen.h"
#include "stage_rig.h"

namespace {

using apply_test::on;
using apply_test::StageRig;

constexpr console::TextAttribute box = on(15, 2);
constexpr console::TextAttribute report = on(14, 0);

// The writer over the drawn form, under the program's trap.
void write_application(StageRig& rig, const std::string& file_name) {
    rig.run_with_trap([&] {
        apply::form_screen(rig.services);
        apply::application_writer(rig.services, file_name, apply::ApplicationAnswers{});
    });
}

void expect_box_top(const StageRig& rig) {
    // Between the form's interior and the advert text's "And".
    EXPECT_EQ(rig.glyphs(8, 24, 54), " \xC9" + std::string(27, '\xCD') + "\xBB" "A");
    EXPECT_TRUE(rig.all_in(box, 8, 25, 53));
}

TEST(ApplicationWriter, AFailedOpenLeavesThanksInTheBoxAndTheReportBelow) {
    StageRig rig;
    write_application(rig, "nodir\\letter.app");

    expect_box_top(rig);
    EXPECT_EQ(rig.glyphs(9, 25, 53), "\xBA Thanks for applying       \xBA");
    EXPECT_TRUE(rig.all_in(box, 9, 25, 53));
    // The first line did not fit in the 40 columns after the cursor at row 9, column 41.
    EXPECT_EQ(rig.glyphs(10, 1, 53), "An error has occured, Abnormal program termination.\xCD\xBC");
    EXPECT_TRUE(rig.all_in(report, 10, 1, 51));
    EXPECT_TRUE(rig.all_in(box, 10, 52, 53));
    EXPECT_EQ(rig.glyphs(11, 1, 42), "Please give this number to the author: 76 ");
    EXPECT_TRUE(rig.all_in(on(12, 0), 11, 39, 42));
    EXPECT_EQ(rig.console.get_cursor(), (console::CursorPosition{12, 1}));
    EXPECT_TRUE(rig.folder.entries().empty());
}

TEST(ApplicationWriter, AFailedCloseIsReportedBelowFinishedApplication) {
    StageRig rig;
    rig.file_system.sync_error = ENOMEDIUM;
    write_application(rig, "board.app");

    expect_box_top(rig);
    EXPECT_EQ(rig.glyphs(9, 25, 53), "\xBA Finished Application      \xBA");
    EXPECT_TRUE(rig.all_in(box, 9, 25, 53));
    EXPECT_EQ(rig.glyphs(10, 1, 53), "An error has occured, Abnormal program termination.\xCD\xBC");
    EXPECT_EQ(rig.glyphs(11, 1, 42), "Please give this number to the author: 71 ");
    EXPECT_EQ(rig.terminal.unscripted_waits, 0) << "the file was released before the report";
}

}  // namespace
