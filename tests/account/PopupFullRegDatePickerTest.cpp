// The date picker on its real template, opened with and without a date: where its wheels start
// (clamped to the years it offers), what they offer, the header in words, and the answer after
// OK and after Cancel.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/account/PopupDateSelection.h"
#include "app/account/ScrollingSelector.h"
#include "app/frame/PopupToken.h"
#include "engine/core/WallClock.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "tests/account/PopupFullRegFixture.h"

namespace FullRegTest {
namespace {

using namespace Obrin::QELWorld;

// Opens pickers against a fixed clock and collects their answers in order. Each test leaves either
// a live picker or null in the picker field, which TearDown relies on.
class DatePickerTest : public FullRegFixture {
protected:
    void SetUp() override {
        FullRegFixture::SetUp();
        // A day in 2026: the newest year offered is 2016.
        Engine::WallClock::SetUtcStart(*Engine::WallClock::ParseIso8601("2026-06-15T12:00:00Z"));
    }
    void TearDown() override {
        // Null when a test has already put its picker into stasis and let go of it. The picker is
        // taken out of use before the clock is released and the base fixture is torn down.
        if (picker) picker->EnterStasis();
        Engine::WallClock::SetUtcStart(std::nullopt);
        FullRegFixture::TearDown();
    }

    // Opens a new picker with the request body; its answer goes to `answers`.
    void Open(Mvc::Body pRequest) {
        Engine::GameObject* root = Build("PopupDateSelection");
        ASSERT_NE(root, nullptr);
        picker = root->GetComponent<PopupDateSelection>();
        ASSERT_NE(picker, nullptr);
        auto token = std::make_shared<PopupToken>(
            PopupName::PopupDateSelection, [this](std::shared_ptr<PopupToken> pToken) {
                const std::string* text = pToken->ResponseBody.AsString();
                answers.push_back(text ? *text : "<none>");
            });
        token->RequestBody = std::move(pRequest);
        // The callback in the token captures the fixture, so it has to be installed before the
        // picker opens and the fixture has to outlive it.
        picker->ExitStasis(token, nullptr);
        Frame();
    }
    std::string Header() const {
        return picker->gameObject()->Find("Panel/Header")->GetComponent<Engine::Text>()->text();
    }

    PopupDateSelection* picker = nullptr;
    std::vector<std::string> answers;
};

TEST_F(DatePickerTest, TheWheelsStartAtTheRequestedDateKeptInsideTheOfferedRange) {
    struct Case {
        const char* what;
        Mvc::Body request;
        int day, month, year;
        std::string header, result;
    };
    // Day, month and year are limited one by one: in {2030, 13, 0} the year becomes 2016, the
    // month 12 and the day 1. The day is not matched to the month, so 31 February stays as asked.
    // Without a date the wheels start at the last day of the range.
    const Case CASES[] = {
        {"no date", Mvc::Body(), 31, 12, 2016, "31 December 2016", "12/31/2016"},
        {"a date of 1890", CalendarDate{1890, 7, 4}.ToBody(), 4, 7, 1902, "4 July 1902", "07/04/1902"},
        {"out of every range", CalendarDate{2030, 13, 0}.ToBody(), 1, 12, 2016, "1 December 2016",
         "12/01/2016"},
        {"a day the month lacks", CalendarDate{1999, 2, 31}.ToBody(), 31, 2, 1999, "31 February 1999",
         "02/31/1999"},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        Open(c.request);
        EXPECT_EQ(picker->Day(), c.day);
        EXPECT_EQ(static_cast<int>(picker->Month()), c.month);
        EXPECT_EQ(picker->Year(), c.year);
        // The wheels are read as well as the picker's own date, because the two could drift apart
        // when a value is limited.
        EXPECT_EQ(picker->DaySelector()->CurrentValue(), c.day);
        EXPECT_EQ(picker->MonthSelector()->CurrentValue(), c.month);
        EXPECT_EQ(picker->YearSelector()->CurrentValue(), c.year);
        EXPECT_EQ(Header(), c.header);
        EXPECT_EQ(picker->FormattedString(), c.result);
        picker->EnterStasis();
        Engine::Destroy(picker->gameObject()->parent());
        // Cleared before the next frame, so that nothing, TearDown included, reaches for the
        // destroyed picker.
        picker = nullptr;
        Frame();
    }
}

TEST_F(DatePickerTest, TheWheelsOfferEveryDayMonthAndYearInTheirOwnTexts) {
    Open(CalendarDate{1990, 5, 1}.ToBody());
    // Five slots are shown with the chosen value in the middle. For the 1st the two before it wrap
    // round to 30 and 31.
    EXPECT_EQ(picker->DaySelector()->SlotTexts(), (std::vector<std::string>{"30", "31", "01", "02", "03"}));
    EXPECT_EQ(picker->MonthSelector()->SlotTexts(),
              (std::vector<std::string>{"Mar.", "Apr.", "May.", "Jun.", "Jul."}));
    EXPECT_EQ(picker->YearSelector()->SlotTexts(),
              (std::vector<std::string>{"1988", "1989", "1990", "1991", "1992"}));
    // The newest year is followed by the oldest.
    picker->EnterStasis();
    // Two steps past the newest year wrap round to 1902 and 1903, the start of the range.
    Open(CalendarDate{2016, 1, 1}.ToBody());
    EXPECT_EQ(picker->YearSelector()->SlotTexts(),
              (std::vector<std::string>{"2014", "2015", "2016", "1902", "1903"}));
}

TEST_F(DatePickerTest, TurningAWheelRewritesTheDateAndOkAnswersWithItCancelWithNothing) {
    Open(CalendarDate{1990, 7, 4}.ToBody());
    // TickUp moves a wheel forward and TickDown moves it back: July becomes August, the 4th the
    // 3rd and 1990 becomes 1989.
    picker->MonthSelector()->TickUp();
    picker->DaySelector()->TickDown();
    picker->YearSelector()->TickDown();
    EXPECT_EQ(Header(), "3 August 1989");
    // Goes through the button itself, so its wiring to the answer is tested too.
    picker->gameObject()->Find("Panel/Buttons/ButtonOK")->GetComponent<Engine::Button>()->onClick().Invoke();
    EXPECT_EQ(answers, std::vector<std::string>{"08/03/1989"});
    picker->EnterStasis();
    picker = nullptr;

    Open(CalendarDate{1990, 7, 4}.ToBody());
    // Turns a wheel first, so that the empty answer shows a changed date being dropped on Cancel.
    picker->DaySelector()->TickUp();
    picker->OnCancel();
    // The second call must add nothing to the answers, which the comparison of the whole list
    // below would show.
    picker->OnCancel();
    EXPECT_EQ(answers, (std::vector<std::string>{"08/03/1989", ""})) << "one answer per opening";
}

TEST(CalendarDateTest, OnlyRealDaysInTheExpectedFormsAreRead) {
    struct Case {
        std::string text;
        bool monthDayYear;  // which form is read
        std::optional<std::string> asField;
    };
    // Both forms ask for padded digits and their own separators, so "1990-7-4" and "7/4/1990"
    // fail. The day must exist: 29 February is read for 2000, a leap year, but not for 1999.
    // "02/31/1999", which the picker can answer with, is refused here.
    const Case CASES[] = {
        {"1990-07-04", false, "07/04/1990"}, {"2000-02-29", false, "02/29/2000"},
        {"1999-02-29", false, std::nullopt}, {"1990-7-4", false, std::nullopt},
        {"07/04/1990", false, std::nullopt}, {"", false, std::nullopt},
        {"07/04/1990", true, "07/04/1990"},  {"02/31/1999", true, std::nullopt},
        {"13/01/1990", true, std::nullopt},  {"1990-07-04", true, std::nullopt},
        {"7/4/1990", true, std::nullopt},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.text);
        std::optional<CalendarDate> date = c.monthDayYear ? CalendarDate::ParseMonthDayYear(c.text)
                                                          : CalendarDate::ParseYearMonthDay(c.text);
        // A date that was read is written back as month/day/year whichever form it came in, so
        // "1990-07-04" is expected as "07/04/1990". A refused text must give no value at all.
        EXPECT_EQ(date ? std::optional<std::string>(date->MonthDayYear()) : std::nullopt, c.asField);
    }
}

}  // namespace
}  // namespace FullRegTest
