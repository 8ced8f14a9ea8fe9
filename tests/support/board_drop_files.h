#pragma once

// Drop files as the boards write them for a door: their names, their line
// ends and the values they are known to write whatever the caller has (fixed
// time left, a comm type beside the wrong handle, seconds for minutes).
// `{fd}` stands for the caller's socket where the board passes one.

#include <string>
#include <vector>

namespace testing_support {

struct BoardDropFile {
    const char* board;
    const char* name;
    std::string bytes;
};

inline std::string lines(const std::vector<std::string>& lines, const char* end) {
    std::string text;
    for (const std::string& line : lines) text += line + end;
    return text;
}

// DOOR.SYS: lines 1 to 52, the ones that matter given, the rest as boards fill them.
inline std::string door_sys(const std::string& port, const std::string& rate, const std::string& node,
                            const std::string& name, const std::string& seconds, const std::string& graphics,
                            const std::string& rows, const std::string& alias, const char* end, int count = 52) {
    std::vector<std::string> l = {port, rate, "8", node, rate, "Y", "Y", "Y", "Y", name,
                                  "Springfield", "555-0100", "555-0100", "X", "50", "12", "12/31/26", seconds,
                                  std::to_string(std::stoi(seconds) / 60), graphics, rows, "N", "", "0", "12/31/99",
                                  "7", "X", "0", "0", "0", "999", "01/01/70", "/sbbs/node1/", "/sbbs/data/",
                                  "Sysop", alias, "00:00", "Y", "N", "Y", "7", "0", "12/31/26", "12:00", "11:00",
                                  "999", "0", "0", "0", "", "0", "3"};
    l.resize(static_cast<std::size_t>(count));
    return lines(l, end);
}

inline const std::vector<BoardDropFile>& board_drop_files() {
    static const std::vector<BoardDropFile> files = {
        // Native socket doors: the passthru socket, LF line ends.
        {"Synchronet socket", "door32.sys",
         lines({"2", "{fd}", "115200", "Synchronet 3.20a", "7", "Ann Example", "ann", "50", "59", "1", "3"}, "\n")},
        {"Synchronet standard", "DOOR32.SYS",
         lines({"0", "-1", "115200", "Synchronet 3.20a", "7", "Ann Example", "ann", "50", "59", "1", "3"}, "\r\n")},
        // Comm type 0 beside the raw telnet socket; seconds on line 9.
        {"WWIV", "door32.sys",
         lines({"0", "{fd}", "38400", "WWIV 5.9.0", "1", "Ann Example", "ann", "30", "3540", "1", "2"}, "\n")},
        // 2 beside -1, and 546 minutes whatever is left.
        {"ENiGMA", "DOOR32.SYS",
         lines({"2", "-1", "57600", "ENiGMA-BBS 0.0.14-beta", "4", "Ann Example", "ann", "10", "546", "1", "1"},
               "\r\n")},
        {"Mystic", "door32.sys",
         lines({"2", "0", "38400", "Mystic 1.10", "1", "Ann Example", "ann", "255", "58", "1", "4"}, "\r\n")},
        {"EleBBS", "DOOR32.SYS",
         lines({"2", "{fd}", "115200", "EleBBS", "1", "Ann Example", "ann", "10", "32699", "1", "1"}, "\r\n")},
        {"Maximus NG", "Door32.Sys",
         lines({"2", "{fd}", "38400", "Maximus 3.04", "1", "Ann Example", "ann", "30", "45", "1", "2"}, "\r\n")},
        // Comm type 0 although line 2 is the board's socket.
        {"Envy", "door32.sys",
         lines({"0", "7", "38400", "Envy", "1", "Ann Example", "ann", "10", "60", "1", "1"}, "\n")},
        {"Synchronet DOOR.SYS", "DOOR.SYS",
         door_sys("COM0:", "115200", "3", "Ann Example", "3540", "GR", "24", "ann", "\r\n")},
        // WWIV: no colon after the port, 31 lines, LF line ends.
        {"WWIV DOOR.SYS", "door.sys", door_sys("COM0", "38400", "2", "Ann Example", "3540", "GR", "25", "", "\n", 31)},
        {"ENiGMA DOOR.SYS", "DOOR.SYS",
         door_sys("COM1:", "57600", "1", "Ann Example", "15360", "GR", "25", "ann", "\r\n")},
        {"Maximus NG DOOR.SYS", "Door.Sys",
         door_sys("COM1:", "38400", "2", "Ann Example", "2700", "GR", "0", "ann", "\r\n")},
        // Upper case, node 10 in hex in the name.
        {"Synchronet DORINFO", "DORINFOA.DEF",
         lines({"CEDAR RUN BBS", "SAM", "SYSOP", "COM0", "115200 BAUD,N,8,1", "0", "ANN", "EXAMPLE", "SPRINGFIELD", "1",
                "50", "59"},
               "\r\n")},
        {"ENiGMA DORINFO", "DORINFO1.DEF",
         lines({"Cedar Run BBS", "Sam", "Sysop", "COM1", "57600 BAUD,N,8,1", "0", "ann", "", "Springfield", "2", "10",
                "546"},
               "\r\n")},
        // WWIV: seconds with a fraction, KB for a caller at the keyboard.
        {"WWIV CHAIN.TXT", "chain.txt",
         lines({"1", "ann", "Ann Example", "", "42", "F", "      0.00", "12/31/26", "80", "25", "30", "0", "0", "1",
                "1", "    3540.00", "/wwiv/gfiles/", "/wwiv/data/", "instance.log", "KB", "0", "Cedar Run BBS", "Sam",
                "0", "0", "0", "0", "0", "0", "8N1", "38400", "0", "N", "N", "N", "0", "0"},
               "\n")},
        {"Synchronet CHAIN.TXT", "CHAIN.TXT",
         lines({"7", "ANN", "ANN EXAMPLE", "", "42", "F", "0", "12/31/26", "80", "24", "50", "0", "0", "1", "1", "3540",
                "/sbbs/node3/", "/sbbs/data/", "node.log", "115200", "0", "Cedar Run BBS", "Sam", "0", "0", "0", "0",
                "0", "0", "8N1"},
               "\r\n")},
    };
    return files;
}

}  // namespace testing_support
