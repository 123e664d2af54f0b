/*
 * Places a cauldron at a random spot, sizes it by its height on screen and draws the rings and
 * particles around it. Place fixes the scale adjustment first, then draws spots and hands a probe
 * rectangle built from rim and body to the check until one is accepted. Spawn grows the cauldron
 * from nothing to the scale it finds, so placement has to come first. The local scale is the
 * shared state: rim, body, rings and particles all follow it.
 */
#include "app/game/Cauldron.h"

#include <algorithm>

#include "app/frame/RDebug.h"
#include "app/frame/Timing.h"
#include "engine/anim/TweenHelpers.h"
#include "engine/core/Props.h"
#include "engine/core/Random.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Screen.h"

namespace Obrin::QELWorld {
namespace {

constexpr float RING_ALPHA = 0.25f;
constexpr float RING_FADE = 0.2f;
constexpr float RING_STAGGER = 0.05f;
// Length of one direction of the pulse; with the Yoyo loop a full cycle takes 0.7 seconds.
constexpr float PULSE_TIME = 0.35f;
constexpr float PULSE_WAIT = 0.75f;
constexpr float SPAWN_TIME = 0.25f;

// Equal bounds return 0, which avoids a division by zero, and a value outside the bounds is
// clamped to 0 or 1.
float InverseLerp(float a, float b, float v) { return a == b ? 0 : std::clamp((v - a) / (b - a), 0.0f, 1.0f); }

}  // namespace

bool Cauldron::Configure(const Engine::Props& pProps, std::string*) {
    // Cleared first so that configuring again replaces the factors instead of appending to them.
    // The list is indexed by world.
    _scaleAdjustements.clear();
    for (const Engine::Props& factor : pProps.Array("scaleAdjustements"))
        _scaleAdjustements.push_back(static_cast<float>(factor.AsNumber(1)));
    _ringSprite = pProps.String("ringSprite", _ringSprite);
    _ringPulseColor = pProps.GetColor("ringPulseColor", _ringPulseColor);
    return true;
}

void Cauldron::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.BindList("_targetImages", _targetImages);
    pBinder.BindList("_celebrationParticles", _celebrationParticles);
    pBinder.Bind("_spawnParticles", _spawnParticles);
    pBinder.Bind("_loopingParticles", _loopingParticles);
}

void Cauldron::Awake() {
    int height = Engine::Screen::height();
    // The starting value is the screen's aspect ratio, computed in float: 1080 by 1920 gives
    // 0.5625. A height of 0 falls back to 1.
    _scaleAdjustment = height > 0 ? static_cast<float>(Engine::Screen::width()) / static_cast<float>(height) : 1;
    HideRings();
}

void Cauldron::OnDestroy() { HideRings(); }

void Cauldron::SetWorld(int pWorld) {
    _world = pWorld;
    // A world without an image of its own, such as -1, leaves all of them hidden.
    for (size_t i = 0; i < _targetImages.size(); ++i)
        if (Engine::Image* image = _targetImages[i].Get()) image->gameObject()->SetActive(static_cast<int>(i) == pWorld);
}

// ---- placement ----

void Cauldron::ModifyScaleAdjustment(int pWorld) {
    // Each call compounds: a factor of 0.9 applied twice gives 0.81, and Awake is what starts
    // over. A world outside the list changes nothing.
    if (pWorld >= 0 && pWorld < static_cast<int>(_scaleAdjustements.size())) _scaleAdjustment *= _scaleAdjustements[pWorld];
}

float Cauldron::Scale() const { return gameObject()->rect().localScale.x; }

void Cauldron::SetScale(float pScale) {
    Engine::GameObject::SetDrawn(gameObject()->rect().localScale, Engine::Vec3{pScale, pScale, 1});
    // The particle objects get the same scale written directly, so a change made only to the
    // cauldron's own transform would leave them behind.
    for (Engine::ParticleSystem* particles : {_spawnParticles.Get(), _loopingParticles.Get()})
        if (particles) Engine::GameObject::SetDrawn(particles->gameObject()->rect().localScale, Engine::Vec3{pScale, pScale, 1});
    for (auto& weak : _celebrationParticles)
        if (Engine::ParticleSystem* particles = weak.Get())
            Engine::GameObject::SetDrawn(particles->gameObject()->rect().localScale, Engine::Vec3{pScale, pScale, 1});
}

void Cauldron::RandomizePosition() {
    float y = Engine::Random::Range(MIN_Y_POSITION, MAX_Y_POSITION);
    float x = Engine::Random::Range(MIN_X_POSITION, MAX_X_POSITION);
    Engine::GameObject::SetDrawn(gameObject()->rect().anchoredPosition, Engine::Vec3{x, y, 0});
    // A low y gives the larger scale: y = 50 yields 1.0, y = 200 yields 0.85, and y = 125 yields
    // 0.925, each then multiplied by the adjustment.
    float k = InverseLerp(MIN_Y_POSITION, MAX_Y_POSITION, y);
    SetScale(Engine::Lerp(MIN_SCALE, MAX_SCALE, 1 - k) * _scaleAdjustment);
}

Vec4 Cauldron::GetRimSize() const {
    const auto& rect = gameObject()->rect();
    // Both sizes follow the current scale, so they are 0 right after Spawn has set it to 0.
    return {rect.anchoredPosition.x, rect.anchoredPosition.y, rect.localScale.x * ELLIPSE_WIDTH,
            rect.localScale.y * ELLIPSE_HEIGHT};
}

Engine::Rect Cauldron::GetBaseSize() const {
    const auto& rect = gameObject()->rect();
    float w = rect.localScale.x * RECT_W, h = rect.localScale.y * RECT_H;
    // The centre offset is added unscaled. At position (0, 100) and scale 1 the centre is (0, 50),
    // so the result starts at (-90, -37.5) and measures 180 by 175.
    float cx = rect.anchoredPosition.x + RECT_CENTER_X, cy = rect.anchoredPosition.y + RECT_CENTER_Y;
    return {cx - w / 2, cy - h / 2, w, h};
}

Engine::Rect Cauldron::ProbeRect(const Vec4& pRim, const Engine::Rect& pBase) {
    Engine::Rect probe = pBase;
    // Continuing that example, y becomes -37.5 - 87.5 = -125 and the size 120 by 50, while x stays
    // at the body's left edge, -90.
    probe.y -= pBase.h / 2;
    probe.w = pRim.z;
    probe.h = pRim.w;
    return probe;
}

int Cauldron::Place(int pWorld, const LocationCheck& pCheck) {
    // Has to precede the loop, since RandomizePosition multiplies the adjustment into the scale;
    // inside the loop it would compound with every try.
    ModifyScaleAdjustment(pWorld);
    for (int attempt = 1;; ++attempt) {
        RandomizePosition();
        // An empty check accepts the first spot. The limit is tested after this line, so the last
        // attempt still gets its chance, and a result of 100 can mean either outcome.
        if (!pCheck || pCheck(ProbeRect(GetRimSize(), GetBaseSize())) == 0) return attempt;
        if (attempt >= MAX_PLACEMENT_ATTEMPTS) {
            RDebug::LogError("Cauldron Placement Failed. (" + std::to_string(attempt) + " attempts)");
            return attempt;
        }
    }
}

void Cauldron::Spawn(float pDelay) {
    // Read before SetScale(0) overwrites it, as this is the size the tween grows back to.
    float scale = Scale();
    SetScale(0);
    Engine::Weak<Cauldron> self(this);
    Engine::TweenScale(gameObject(), Engine::Vec3{scale, scale, 1}, SPAWN_TIME)
        .SetEase(Engine::Ease::OutBack)
        .SetDelay(pDelay)
        .SetTarget(this)
        .OnComplete([self, scale] {
            // The weak reference covers a cauldron destroyed before the tween ends. SetScale is
            // called again because the particle systems were set to 0 too and the tween is given
            // only the cauldron's object.
            Cauldron* cauldron = self.Get();
            if (!cauldron) return;
            cauldron->SetScale(scale);
            if (Engine::ParticleSystem* particles = cauldron->_spawnParticles.Get()) particles->Play();
        });
}

// ---- rings ----

float Cauldron::ShowRings(int pCount, int pRing) {
    HideRings();
    Engine::GameObject* container = _ringContainer.Get();
    const auto& rect = gameObject()->rect();
    float scale = rect.localScale.x;
    for (int i = 0; i < pCount && container; ++i) {
        // Rings 0, 1 and 2 get multipliers 1, 2.5 and 5, so widths of 120, 300 and 600 before
        // scaling.
        float m = std::max(1.0f, RING_INCREASE * static_cast<float>(i));
        Engine::GameObject* object = Engine::GameObject::Create("Ring" + std::to_string(i), container);
        auto& ring = object->rect();
        ring.anchoredPosition = {rect.anchoredPosition.x, rect.anchoredPosition.y + RING_OFFSET_Y * scale, 0};
        ring.sizeDelta = {ELLIPSE_WIDTH * m, ELLIPSE_HEIGHT * m};
        ring.localScale = rect.localScale;
        Engine::Image* image = object->AddComponent<Engine::Image>();
        image->SetSprite(_ringSprite);
        image->SetColor({1, 1, 1, 0});
        // Ring 0 stays hidden but is still created and stored, which keeps an index in _rings
        // equal to the ring number.
        object->SetActive(i != 0);
        Engine::TweenColor(image, Engine::Color{1, 1, 1, RING_ALPHA}, RING_FADE)
            .SetDelay(static_cast<float>(i) * RING_STAGGER)
            .SetEase(Engine::Ease::InOutSine)
            .SetId(TWEEN_ID);
        _rings.emplace_back(image);
    }
    // Four rings give 4 * 0.05 + 0.2 = 0.4 seconds, so the method returns 3.4. The time is the
    // same when there is no container and nothing is drawn.
    float shown = static_cast<float>(pCount) * RING_STAGGER + RING_FADE;
    // Ring 0 and numbers past the last ring get no pulse. The delay starts the pulse after the
    // fades, so two colour tweens do not run on one image; it loops until HideRings ends it.
    if (pRing > 0 && pRing < static_cast<int>(_rings.size()))
        if (Engine::Image* pulse = _rings[pRing].Get())
            Engine::TweenColor(pulse, _ringPulseColor, PULSE_TIME)
                .SetDelay(static_cast<float>(_rings.size()) * RING_STAGGER + RING_FADE + PULSE_WAIT)
                .SetEase(Engine::Ease::InOutSine)
                .SetLoops(-1, Engine::LoopType::Yoyo)
                .SetId(PULSE_TWEEN_ID);
    return shown + 1.5f + 1.5f;
}

void Cauldron::HideRings() {
    // The tweens are stopped before the images they change are destroyed. With no rings left this
    // does nothing harmful, so it can be called repeatedly.
    KillById(TWEEN_ID);
    KillById(PULSE_TWEEN_ID);
    for (auto& ring : _rings)
        if (Engine::Image* image = ring.Get()) Engine::Destroy(image->gameObject());
    _rings.clear();
}

void Cauldron::PlayCelebration() {
    for (auto& weak : _celebrationParticles)
        if (Engine::ParticleSystem* particles = weak.Get()) particles->Play();
}

}  // namespace Obrin::QELWorld
