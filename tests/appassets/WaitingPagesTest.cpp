// Pages that the scene's images name when their bundle loads are inflated ahead, once, from that
// very bundle, and only while no frame has drawn them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/assets/AssetManager.h"
#include "app/assets/BundleTextureProvider.h"
#include "app/assets/WaitingPages.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/QoiImage.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/TextureProvider.h"
#include "engine/ui/Image.h"

namespace {

using Obrin::QELWorld::AssetManager;
using Obrin::QELWorld::BundleType;
using Obrin::QELWorld::WaitingPages;

class WaitingPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        _bundle = Engine::AssetBundle::LoadFromFile(QEL_BINARY_DIR "/StreamingAssets/android/common.bundle", &error);
        ASSERT_TRUE(_bundle) << error;
        auto atlas = _bundle->GetSpriteAtlas("Common");
        ASSERT_TRUE(atlas && atlas->SpriteCount() > 0);
        _sprite = "Common/" + atlas->GetSpriteNames().front();
        Engine::Textures::ClearProviders();
        Engine::Textures::AddProvider(std::make_unique<Obrin::QELWorld::BundleTextureProvider>());
        ASSERT_TRUE(AssetManager::Instance().AddAssetBundle(_bundle, BundleType::Common));
        auto found = Engine::Textures::FindSprite(_sprite);
        ASSERT_TRUE(found);
        _texture = found->frame.texture;
        _page = _texture.substr(_texture.find(':') + 1);
        WaitingPages::Begin();
    }
    void TearDown() override {
        WaitingPages::End();
        Engine::World::Instance().Reset();
        AssetManager::Instance().Reset();
        Engine::Textures::ClearProviders();
    }
    // An image of the scene naming the sprite; a switched-off one is not waited for.
    void ImageNaming(const std::string& pSprite, bool pActive = true) {
        Engine::GameObject* object = Engine::GameObject::Create("Waiting");
        object->AddComponent<Engine::Image>()->SetSprite(pSprite);
        object->SetActive(pActive);
    }

    std::shared_ptr<Engine::AssetBundle> _bundle;
    std::string _sprite, _texture, _page;
};

TEST_F(WaitingPagesTest, APageTheSceneNamesIsInflatedAheadAndTakenOnceWithTheBundlesOwnBytes) {
    ImageNaming(_sprite);
    WaitingPages::BundleLoaded(BundleType::Common, _bundle);
    ASSERT_EQ(WaitingPages::Queued(), 1u);
    ASSERT_TRUE(WaitingPages::InflateOne());
    EXPECT_FALSE(WaitingPages::InflateOne());
    ASSERT_TRUE(WaitingPages::DecodeOne());
    EXPECT_FALSE(WaitingPages::DecodeOne());
    EXPECT_GT(Engine::QoiDecodedAhead::KeptBytes(), 0u);

    auto taken = WaitingPages::Take(_texture, _bundle.get());
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, *_bundle->LoadBytes(_page));
    EXPECT_FALSE(WaitingPages::Take(_texture, _bundle.get()));
    // Its pixels stay for the renderer's decode of those bytes; the window's end lets them go.
    EXPECT_GT(Engine::QoiDecodedAhead::KeptBytes(), 0u);
    WaitingPages::End();
    EXPECT_EQ(Engine::QoiDecodedAhead::KeptBytes(), 0u);
}

TEST_F(WaitingPagesTest, WhatIsNotTheSameBundleOrAlreadyDrawnOrPastTheWindowIsNotHandedOut) {
    struct Case {
        const char* name;
        bool drawnFirst;   // a frame drew the page before its bundle loaded
        bool otherBundle;  // the page is asked for from another load of the bundle
        bool ended;        // the window closed after the page was inflated
        bool switchedOff;  // the image naming it is not active
        size_t queued;
    };
    const Case cases[] = {
        {"drawn before", true, false, false, false, 0},
        {"another load", false, true, false, false, 1},
        {"window closed", false, false, true, false, 1},
        {"switched off", false, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitingPages::Begin();
        Engine::World::Instance().Reset();
        ImageNaming(_sprite, !c.switchedOff);
        if (c.drawnFirst) WaitingPages::Noted(_texture);
        WaitingPages::BundleLoaded(BundleType::Common, _bundle);
        EXPECT_EQ(WaitingPages::Queued(), c.queued);
        WaitingPages::InflateOne();
        std::string error;
        auto other = Engine::AssetBundle::LoadFromFile(QEL_BINARY_DIR "/StreamingAssets/android/common.bundle", &error);
        if (c.ended) WaitingPages::End();
        EXPECT_FALSE(WaitingPages::Take(_texture, c.otherBundle ? other.get() : _bundle.get()));
    }
}

}  // namespace
