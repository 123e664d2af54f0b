#pragma once
// The date picker over the full registration: three wheels (day, month, year) and a header that
// reads the chosen date in words. Opened with a token whose request body is the date to start at
// (CalendarDate::ToBody) or nothing; answers with the chosen date as "MM/dd/yyyy" after OK, or
// "" after Cancel. It does not check that the day exists in the month: 31 February is returned.
#include <memory>
#include <optional>
#include <string>

#include "app/account/PopupFullRegConstants.h"
#include "app/popups/Popup.h"
#include "mvc/Body.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine

namespace Obrin::QELWorld {

class ScrollingSelector;

// A date as the picker's request body carries it: the list [year, month, day].
struct CalendarDate {
    int year = 0;
    int month = 0;
    int day = 0;

    Mvc::Body ToBody() const { return Mvc::Body(std::vector<int>{year, month, day}); }
    static std::optional<CalendarDate> FromBody(const Mvc::Body& pBody);
    // "MM/dd/yyyy" of a real calendar day; nullopt for any other text.
    static std::optional<CalendarDate> ParseMonthDayYear(const std::string& pText);
    // "yyyy-MM-dd" of a real calendar day; nullopt for any other text.
    static std::optional<CalendarDate> ParseYearMonthDay(const std::string& pText);
    // "MM/dd/yyyy": month and day in two digits, the year in at least two.
    std::string MonthDayYear() const;
};

class PopupDateSelection : public Popup {
public:
    static constexpr int FIRST_YEAR = 1902;
    // The latest year offered is the current year minus this.
    static constexpr int YEARS_BEFORE_NOW = 10;
    static constexpr int LAST_DAY = 31;

    // The year of the wall clock (UTC).
    static int CurrentYear();
    static int LastYear() { return CurrentYear() - YEARS_BEFORE_NOW; }

    void ExitStasis(std::shared_ptr<PopupToken> pToken, IPopupBlackout* pBlackout) override;
    void EnterStasis() override;
    void RequestClose() override;
    std::string QualifiedClassName() const override { return "Obrin.QELWorld.PopupDateSelection"; }
    Engine::Button* CloseControl() const override;
    Engine::Button* PositiveControl() const override;

    void OnOK();
    void OnCancel();
    // Writes the header and the result from the chosen day, month and year.
    void UpdateDate();

    int Day() const { return _day; }
    FullRegConstants::Month Month() const { return _month; }
    int Year() const { return _year; }
    const std::string& HeaderString() const { return _headerString; }
    const std::string& FormattedString() const { return _formattedString; }
    ScrollingSelector* DaySelector() const { return _daySelector.Get(); }
    ScrollingSelector* MonthSelector() const { return _monthSelector.Get(); }
    ScrollingSelector* YearSelector() const { return _yearSelector.Get(); }

    // "_headerText", "_buttonOK", "_buttonCancel", "_daySelector", "_monthSelector", "_yearSelector".
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Hook();
    void Unhook();
    void FillWheels();
    void Answer(const std::string& pResult);

    Engine::Weak<Engine::Text> _headerText;
    Engine::Weak<Engine::Button> _buttonOK;
    Engine::Weak<Engine::Button> _buttonCancel;
    Engine::Weak<ScrollingSelector> _daySelector;
    Engine::Weak<ScrollingSelector> _monthSelector;
    Engine::Weak<ScrollingSelector> _yearSelector;
    int _day = LAST_DAY;
    FullRegConstants::Month _month = FullRegConstants::Month::December;
    int _year = 0;
    std::string _headerString;
    std::string _formattedString;
    int _okListener = 0;
    int _cancelListener = 0;
    int _dayListener = 0;
    int _monthListener = 0;
    int _yearListener = 0;
    bool _answered = false;
    bool _closing = false;
};

}  // namespace Obrin::QELWorld
