/*
 * Turns three wheel positions into a date text and hands it back through the popup token.
 * ExitStasis hooks the listeners, takes the start date from the request body, fills the wheels and
 * writes the texts. Each wheel change stores its value and calls UpdateDate, which keeps both
 * strings in step with _day, _month and _year. OK and Cancel go through Answer, which sets the
 * response body before RequestClose sends it. The wheels are independent of each other, so an
 * answer such as 02/31/2000 is possible although ParseMonthDayYear refuses it.
 */
#include "app/account/PopupDateSelection.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/account/ScrollingSelector.h"
#include "app/assets/AssetManager.h"
#include "app/frame/Constants.h"
#include "app/frame/PopupToken.h"
#include "app/frame/RDebug.h"
#include "app/popups/PopupMediator.h"
#include "engine/core/WallClock.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {

namespace {

// A century year counts only when 400 divides it: 2000 is a leap year, 1900 is not.
bool DateSelectionIsLeap(int pYear) {
    return (pYear % 4 == 0 && pYear % 100 != 0) || pYear % 400 == 0;
}

bool DateSelectionIsRealDay(int pYear, int pMonth, int pDay) {
    static const int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes DAYS; 0 or 13 would read outside the array.
    if (pYear < 1 || pMonth < 1 || pMonth > 12 || pDay < 1) return false;
    // February gains a day in leap years: for 2024 the last day is 29, for 2023 it is 28, so 29
    // February passes only in the first.
    int last = DAYS[pMonth - 1] + (pMonth == 2 && DateSelectionIsLeap(pYear) ? 1 : 0);
    return pDay <= last;
}

// Reads digits of exactly pCount characters at pAt.
bool DateSelectionDigits(const std::string& pText, size_t pAt, size_t pCount, int* pOut) {
    if (pAt + pCount > pText.size()) return false;
    int value = 0;
    for (size_t i = pAt; i < pAt + pCount; ++i) {
        // A sign or a space fails the whole read, and *pOut then keeps its old value.
        if (pText[i] < '0' || pText[i] > '9') return false;
        value = value * 10 + (pText[i] - '0');
    }
    *pOut = value;
    return true;
}

// The width is a minimum, not a limit: 7 becomes "07" while 1990 stays "1990", so MonthDayYear can
// use this for the year too.
std::string DateSelectionTwoDigits(int pValue) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", pValue);
    return text;
}

}  // namespace

// ---- CalendarDate ----

std::optional<CalendarDate> CalendarDate::FromBody(const Mvc::Body& pBody) {
    const std::vector<int>* list = pBody.AsList();
    // Only the element count is checked, not the ranges, which is why ExitStasis clamps the values
    // before using them.
    if (!list || list->size() != 3) return std::nullopt;
    return CalendarDate{(*list)[0], (*list)[1], (*list)[2]};
}

std::optional<CalendarDate> CalendarDate::ParseMonthDayYear(const std::string& pText) {
    CalendarDate date;
    // With length and slashes settled first, the fixed offsets 0, 3 and 6 are sure to fit.
    // "02/29/2024" reads as month 2, day 29, year 2024; "2/9/2024" already fails on its length.
    if (pText.size() != 10 || pText[2] != '/' || pText[5] != '/' ||
        !DateSelectionDigits(pText, 0, 2, &date.month) || !DateSelectionDigits(pText, 3, 2, &date.day) ||
        !DateSelectionDigits(pText, 6, 4, &date.year) ||
        !DateSelectionIsRealDay(date.year, date.month, date.day))
        return std::nullopt;
    return date;
}

std::optional<CalendarDate> CalendarDate::ParseYearMonthDay(const std::string& pText) {
    CalendarDate date;
    // The offsets are 0, 5 and 8 here. "2023-02-29" has the right shape but is still refused,
    // because that year has no such day.
    if (pText.size() != 10 || pText[4] != '-' || pText[7] != '-' ||
        !DateSelectionDigits(pText, 0, 4, &date.year) || !DateSelectionDigits(pText, 5, 2, &date.month) ||
        !DateSelectionDigits(pText, 8, 2, &date.day) ||
        !DateSelectionIsRealDay(date.year, date.month, date.day))
        return std::nullopt;
    return date;
}

// ParseMonthDayYear reads this text back only for a real day with a four-digit year: the year 800
// gives nine characters, which it refuses.
std::string CalendarDate::MonthDayYear() const {
    return DateSelectionTwoDigits(month) + "/" + DateSelectionTwoDigits(day) + "/" +
           DateSelectionTwoDigits(year);
}

// ---- the picker ----

int PopupDateSelection::CurrentYear() {
    return Engine::WallClock::DateOfDay(Engine::WallClock::DayNumber(Engine::WallClock::UtcNow(), 0)).year;
}

void PopupDateSelection::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_headerText", _headerText);
    pBinder.Bind("_buttonOK", _buttonOK);
    pBinder.Bind("_buttonCancel", _buttonCancel);
    pBinder.Bind("_daySelector", _daySelector);
    pBinder.Bind("_monthSelector", _monthSelector);
    pBinder.Bind("_yearSelector", _yearSelector);
}

void PopupDateSelection::Awake() {
    Popup::Awake();
    // The starting choice when no date is requested. ExitStasis does not restore these values, so
    // an opening without a date uses whatever the fields hold at that time.
    _day = LAST_DAY;
    _month = FullRegConstants::Month::December;
    _year = LastYear();
}

void PopupDateSelection::ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) {
    Popup::ExitStasis(std::move(pToken), pBlackout);
    // Both flags are cleared on each opening; left set, they would make a popup brought back from
    // stasis ignore OK, Cancel and close.
    _answered = _closing = false;
    Hook();
    if (!AssetManager::Instance().GetKeys().empty())
        AssetManager::Instance().SkinAll(gameObject(), BundleType::None);
    std::shared_ptr<PopupToken> token = Token();
    if (std::optional<CalendarDate> date =
            token ? CalendarDate::FromBody(token->RequestBody) : std::nullopt) {
        // Each part is clamped to its own wheel, so the positions computed in FillWheels stay
        // inside the lists. A requested year of 1890, for example, opens at 1902.
        _day = std::clamp(date->day, 1, LAST_DAY);
        _month = static_cast<FullRegConstants::Month>(std::clamp(date->month, 1, 12));
        _year = std::clamp(date->year, FIRST_YEAR, LastYear());
    }
    FillWheels();
    // Writes the texts once by hand, so that OK without any wheel movement returns the starting
    // date.
    UpdateDate();
    if (ScrollingSelector* day = _daySelector.Get()) day->Focus();
}

void PopupDateSelection::FillWheels() {
    if (ScrollingSelector* wheel = _daySelector.Get()) {
        std::vector<int> values;
        std::vector<std::string> texts;
        for (int day = 1; day <= LAST_DAY; ++day) {
            values.push_back(day);
            texts.push_back(DateSelectionTwoDigits(day));
        }
        // The position of the chosen day in the list: values start at 1, so day 31 is at index 30.
        wheel->InitValues(std::move(values), _day - 1, std::move(texts));
    }
    if (ScrollingSelector* wheel = _monthSelector.Get()) {
        std::vector<int> values;
        std::vector<std::string> texts;
        for (int month = 1; month <= 12; ++month) {
            values.push_back(month);
            // The wheel shows the first three letters and a dot, so a name like "December" appears
            // as "Dec.", while the header keeps the full name.
            texts.push_back(std::string(FullRegConstants::Name(static_cast<FullRegConstants::Month>(month)))
                                .substr(0, 3) +
                            ".");
        }
        wheel->InitValues(std::move(values), static_cast<int>(_month) - 1, std::move(texts));
    }
    if (ScrollingSelector* wheel = _yearSelector.Get()) {
        std::vector<int> values;
        std::vector<std::string> texts;
        for (int year = FIRST_YEAR; year <= LastYear(); ++year) {
            values.push_back(year);
            texts.push_back(std::to_string(year));
        }
        // FIRST_YEAR is at index 0, so 1990 is at 1990 - 1902 = 88.
        wheel->InitValues(std::move(values), _year - FIRST_YEAR, std::move(texts));
    }
}

void PopupDateSelection::UpdateDate() {
    _headerString = RDebug::Format(
        "{0} {1} {2}", {std::to_string(_day), FullRegConstants::Name(_month), std::to_string(_year)});
    // Day 5, month 3, year 1990 gives "03/05/1990". Answer returns this string, so any new code
    // that changes the day, month or year must call UpdateDate afterwards.
    _formattedString = CalendarDate{_year, static_cast<int>(_month), _day}.MonthDayYear();
    if (Engine::Text* header = _headerText.Get()) header->SetText(_headerString);
}

void PopupDateSelection::Hook() {
    // Makes Hook repeatable. Without it, a second call would overwrite the stored ids and leave
    // the earlier listeners attached with no way to remove them.
    Unhook();
    // The listeners hold the popup weakly and do nothing once it is gone.
    Engine::Weak<PopupDateSelection> self(this);
    if (Engine::Button* ok = _buttonOK.Get())
        _okListener = ok->onClick().AddListener([self] {
            if (PopupDateSelection* popup = self.Get()) popup->OnOK();
        });
    if (Engine::Button* cancel = _buttonCancel.Get())
        _cancelListener = cancel->onClick().AddListener([self] {
            if (PopupDateSelection* popup = self.Get()) popup->OnCancel();
        });
    // Builds the listener for any wheel: only the setter differs, and UpdateDate always follows
    // it. The setters are passed as plain function pointers, so they cannot capture anything.
    auto wheel = [self](void (*pSet)(PopupDateSelection&, int)) {
        return [self, pSet](int pValue) {
            if (PopupDateSelection* popup = self.Get()) {
                pSet(*popup, pValue);
                popup->UpdateDate();
            }
        };
    };
    if (ScrollingSelector* day = _daySelector.Get())
        _dayListener =
            day->ValueChanged().AddListener(wheel([](PopupDateSelection& p, int v) { p._day = v; }));
    if (ScrollingSelector* month = _monthSelector.Get())
        _monthListener = month->ValueChanged().AddListener(
            wheel([](PopupDateSelection& p, int v) { p._month = static_cast<FullRegConstants::Month>(v); }));
    if (ScrollingSelector* year = _yearSelector.Get())
        _yearListener =
            year->ValueChanged().AddListener(wheel([](PopupDateSelection& p, int v) { p._year = v; }));
}

void PopupDateSelection::Unhook() {
    if (Engine::Button* ok = _buttonOK.Get(); ok && _okListener) ok->onClick().RemoveListener(_okListener);
    if (Engine::Button* cancel = _buttonCancel.Get(); cancel && _cancelListener)
        cancel->onClick().RemoveListener(_cancelListener);
    if (ScrollingSelector* day = _daySelector.Get(); day && _dayListener)
        day->ValueChanged().RemoveListener(_dayListener);
    if (ScrollingSelector* month = _monthSelector.Get(); month && _monthListener)
        month->ValueChanged().RemoveListener(_monthListener);
    if (ScrollingSelector* year = _yearSelector.Get(); year && _yearListener)
        year->ValueChanged().RemoveListener(_yearListener);
    // An id of 0 means not hooked. Resetting the ids makes repeated calls harmless, as happens
    // when a close is followed by stasis or destruction.
    _okListener = _cancelListener = _dayListener = _monthListener = _yearListener = 0;
}

void PopupDateSelection::OnOK() {
    Answer(_formattedString);
}

void PopupDateSelection::OnCancel() {
    // The empty text tells the opener that no date was chosen; UpdateDate never produces an empty
    // result.
    Answer("");
}

void PopupDateSelection::Answer(const std::string& pResult) {
    // The first answer wins, so a second tap can neither replace the result nor play the sound
    // again.
    if (_answered) return;
    _answered = true;
    if (PopupMediator* mediator = GetMediator())
        mediator->PlaySound(Constants::Audio::BUTTON_TAP, BundleType::Audio, 1, 1, false);
    // The body has to be in place before RequestClose, which sends the response.
    if (std::shared_ptr<PopupToken> token = Token()) token->ResponseBody = Mvc::Body(pResult);
    RequestClose();
}

void PopupDateSelection::RequestClose() {
    // The response goes out once per opening. A close that does not come through Answer sends the
    // token with its response body as it stands.
    if (_closing) return;
    _closing = true;
    Unhook();
    SendResponse();
    Popup::RequestClose();
}

void PopupDateSelection::EnterStasis() {
    Unhook();
    Popup::EnterStasis();
}

void PopupDateSelection::OnDestroy() {
    Unhook();
    Popup::OnDestroy();
}

Engine::Button* PopupDateSelection::CloseControl() const {
    return _buttonCancel.Get();
}
Engine::Button* PopupDateSelection::PositiveControl() const {
    return _buttonOK.Get();
}

}  // namespace Obrin::QELWorld
