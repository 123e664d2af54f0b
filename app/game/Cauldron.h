#pragma once
// A cauldron of the token toss round: placed at random in its band (lower cauldrons are bigger),
// its rim and body for the token, the rings that fade in around it after a throw (the scoring
// ring pulsing) and its particles.
#include <functional>
#include <string>
#include <vector>

#include "app/game/ITokenRound.h"
#include "engine/core/GameObject.h"

namespace Engine {
class Image;
class ParticleSystem;
}  // namespace Engine

namespace Obrin::QELWorld {

class Cauldron : public Engine::Component {
public:
    static constexpr float MIN_X_POSITION = -350, MAX_X_POSITION = 350;
    static constexpr float MIN_Y_POSITION = 50, MAX_Y_POSITION = 200;
    static constexpr float MIN_SCALE = 0.85f, MAX_SCALE = 1.0f;
    static constexpr float ELLIPSE_WIDTH = 120, ELLIPSE_HEIGHT = 50;
    static constexpr float RECT_W = 180, RECT_H = 175;
    static constexpr float RECT_CENTER_X = 0, RECT_CENTER_Y = -50;
    static constexpr float RING_INCREASE = 2.5f;
    static constexpr float RING_OFFSET_Y = -137.5f;
    static constexpr const char* TWEEN_ID = "cauldronTweenId";
    static constexpr const char* PULSE_TWEEN_ID = "PulseCauldronTweenId";
    static constexpr int MAX_PLACEMENT_ATTEMPTS = 100;

    // 0 accepted, 1 out of bounds, 2 on an obstacle.
    using LocationCheck = std::function<int(const Engine::Rect& pProbe)>;

    int World() const { return _world; }
    // Shows only the world's artwork.
    void SetWorld(int pWorld);
    void SetRingContainer(Engine::GameObject* pContainer) { _ringContainer = pContainer; }
    Engine::GameObject* RingContainer() const { return _ringContainer.Get(); }

    void Spawn(float pDelay);
    // Multiplies the scale adjustment by the world's factor.
    void ModifyScaleAdjustment(int pWorld);
    void RandomizePosition();
    // Rim centre x, y and rim width, height.
    Vec4 GetRimSize() const;
    Engine::Rect GetBaseSize() const;
    // The rectangle tested against the hazard map: the body moved down by half its height, then
    // sized like the rim from its minimum corner.
    static Engine::Rect ProbeRect(const Vec4& pRim, const Engine::Rect& pBase);
    // Tries random spots until pCheck accepts one, at most MAX_PLACEMENT_ATTEMPTS times (the last
    // spot then stays, logged once). The world's factor is applied once. Returns the attempts.
    int Place(int pWorld, const LocationCheck& pCheck);
    // Fades in pCount rings, pulsing pRing; the seconds the round should wait.
    float ShowRings(int pCount, int pRing);
    void HideRings();
    void PlayCelebration();

    float ScaleAdjustment() const { return _scaleAdjustment; }
    float Scale() const;
    const std::vector<Engine::Weak<Engine::Image>>& Rings() const { return _rings; }
    Engine::Color RingPulseColor() const { return _ringPulseColor; }

    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void SetScale(float pScale);

    int _world = 0;
    std::vector<Engine::Weak<Engine::Image>> _targetImages;
    std::vector<float> _scaleAdjustements;
    float _scaleAdjustment = 1;
    std::string _ringSprite;
    Engine::Weak<Engine::GameObject> _ringContainer;
    Engine::Color _ringPulseColor{1, 0.75f, 0, 0.45f};
    std::vector<Engine::Weak<Engine::Image>> _rings;
    std::vector<Engine::Weak<Engine::ParticleSystem>> _celebrationParticles;
    Engine::Weak<Engine::ParticleSystem> _spawnParticles;
    Engine::Weak<Engine::ParticleSystem> _loopingParticles;
};

}  // namespace Obrin::QELWorld
