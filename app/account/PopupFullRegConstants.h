#pragma once
// The full registration's option lists and calendar names: the state codes and titles the form
// offers (each list's first entry is its placeholder, which counts as no choice) and the months
// of the date picker.
#include <string>
#include <vector>

namespace Obrin::QELWorld {

struct FullRegConstants {
    enum class StateCode {
        State = 0,
        AL,
        AK,
        AZ,
        AR,
        CA,
        CO,
        CT,
        DE,
        DC,
        FL,
        GA,
        HI,
        ID,
        IL,
        IN,
        IA,
        KS,
        KY,
        LA,
        ME,
        MD,
        MA,
        MI,
        MN,
        MS,
        MO,
        MT,
        NE,
        NV,
        NH,
        NJ,
        NM,
        NY,
        NC,
        ND,
        OH,
        OK,
        OR,
        PA,
        PR,
        RI,
        SC,
        SD,
        TN,
        TX,
        UT,
        VT,
        VA,
        WA,
        WV,
        WI,
        WY,
        Max
    };
    enum class Titles { Title = 0, Mr, Ms, Mrs, Max };
    enum class Month {
        January = 1,
        February,
        March,
        April,
        May,
        June,
        July,
        August,
        September,
        October,
        November,
        December
    };

    static const char* Name(StateCode pCode);
    static const char* Name(Titles pTitle);
    static const char* Name(Month pMonth);

    // "State", "AL", … "WY": every code below Max, in value order.
    static std::vector<std::string> StateOptions();
    // "Title", "Mr.", "Ms.", "Mrs.": a full stop after every name but the placeholder.
    static std::vector<std::string> TitleOptions();
};

}  // namespace Obrin::QELWorld
