// The tutorial card: the world's picture, and an answer from both its play and its close control
// so that the round always gets its cauldron.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/frame/PopupToken.h"
#include "app/game/GameLibrary.h"
#include "app/game/PopupTokenFtux.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/layout/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiComponents.h"

namespace Obrin::QELWorld {
namespace {

// Drives a card instantiated from the UI/Popups/PopupTokenFtux template in the data folder. Open
// hands it a token whose callback counts answers, and the tests then read the shown sprite or
// invoke a button's click event directly. The card and the counter last for a whole test, so a
// test that opens the card again first calls EnterStasis, and one that counts afresh sets answers
// back to zero.
class PopupTokenFtuxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Resources::SetDataFolder(std::string(QEL_SOURCE_DIR) + "/data");
        Engine::RegisterUiComponents(Engine::ComponentRegistry::Instance());
        GameLibrary().registerComponents();
        std::string error;
        Engine::GameObject* object = Engine::Template::Instantiate("UI/Popups/PopupTokenFtux", nullptr, &error);
        ASSERT_NE(object, nullptr) << error;
        _card = object->GetComponent<PopupTokenFtux>();
        ASSERT_NE(_card, nullptr);
    }
    void TearDown() override {
        // A failed assertion in SetUp leaves _card null, and TearDown still runs after it.
        if (_card) _card->EnterStasis();
        Engine::World::Instance().Reset();
        Engine::Template::ClearCache();
    }
    void Open(Mvc::Body pBody) {
        auto token = std::make_shared<PopupToken>(PopupName::PopupTokenFtux, [this](std::shared_ptr<PopupToken>) { ++answers; });
        // The body has to be on the token before ExitStasis hands the token to the card.
        token->RequestBody = std::move(pBody);
        _card->ExitStasis(token, nullptr);
        _card->AnimateIn();
    }
    std::string Picture() const {
        return _card->gameObject()->Find("Panel/Card")->GetComponent<Engine::Image>()->sprite();
    }
    void Press(const char* pPath) {
        _card->gameObject()->Find(pPath)->GetComponent<Engine::Button>()->onClick().Invoke();
    }

    PopupTokenFtux* _card = nullptr;
    int answers = 0;
};

TEST_F(PopupTokenFtuxTest, ShowsTheRoundsWorldAndKeepsItsPictureForAnotherBody) {
    // The body counts worlds from zero and the sprite names from one, so 2 expects ftux_card_3.
    Open(Mvc::Body(std::make_shared<PopupFtuxToken>(2)));
    EXPECT_EQ(Picture(), "TokenToss/ftux_card_3");
    _card->EnterStasis();
    Open(Mvc::Body(std::make_shared<PopupToken>(PopupName::PopupModal)));
    EXPECT_EQ(Picture(), "TokenToss/ftux_card_3") << "a body of another type changes nothing";
}

TEST_F(PopupTokenFtuxTest, PlayAndCloseBothAnswerOnce) {
    for (const char* control : {"Panel/ButtonPlay", "Panel/ButtonClose"}) {
        SCOPED_TRACE(control);
        answers = 0;
        Open(Mvc::Body(std::make_shared<PopupFtuxToken>(0)));
        EXPECT_EQ(_card->CloseControl(), _card->gameObject()->Find("Panel/ButtonClose")->GetComponent<Engine::Button>());
        Press(control);
        // The second press comes while the card is still open; the count must stay at 1, so a
        // double click cannot answer twice.
        Press(control);
        EXPECT_EQ(answers, 1);
        _card->EnterStasis();
    }
    // The handler no control calls closes without an answer.
    answers = 0;
    // The loop left the card in stasis, so it is opened again with a fresh token that has not
    // answered yet.
    Open(Mvc::Body(std::make_shared<PopupFtuxToken>(0)));
    _card->OnCloseButtonSelected();
    EXPECT_EQ(answers, 0);
}

}  // namespace
}  // namespace Obrin::QELWorld
