#include "apply/field_table.h"

namespace apply {

const FieldTable field_table{{
    {4, "FIRST NAME   :", "SysOp First Name   : "},
    {5, "LAST NAME    :", "SysOp Last Name    : "},
    {6, "BBS NAME     :", "BBS Name           : "},
    {7, "BBS HOURS    :", "BBS Hours          : "},
    {8, "# OF USERS   :", "Number of Users    : "},
    {9, "DAILY CALLS  :", "Daily Calls        : "},
    {10, "BBS SOFTWARE :", "BBS Software       : "},
    {11, "LOGON NAME   :", "Logon Name         : "},
    {12, "LOGON PW     :", "Logon PW           : ", true},
    {13, "BBS PHONE    :", "BBS Phone          : "},
    {14, "HOME PHONE   :", "Home Phone         : "},
    {15, "ADDRESS      :", "Address            : "},
    {16, "CITY, STATE  :", "City, State        : "},
    {17, "ZIP          :", "Zip                : "},
    {18, "Age          :", "Age                : "},
    {19, "HUB?         :", "Hub?               : "},
}};

const std::array<AdvertText, 5> upper_advert_texts{{
    {4, "        Quorvane!         "},
    {5, "    Teen Conferences!!    "},
    {6, "       Great Chat!        "},
    {7, "   Maybe You'll get lucky "},
    {8, "     And get Quorvane!    "},
}};

const std::array<AdvertText, 8> lower_advert_texts{{
    {12, ".QWK Packets Available from "},
    {13, "      Cedar Run BBS"},
    {14, first_dial_up_line},
    {15, second_dial_up_line},
    {16, "        Bluejay!      "},
    {17, "       HUBS WANTED     "},
    {18, "      Become a HUB!      "},
    {19, "   We want YOU for a HUB"},
}};

}  // namespace apply
