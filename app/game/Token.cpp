/*
 * Carries a token from the player's pull to its resting place and reports where it landed.
 * UpdatePositionAndArrow stores the power and the cauldron shapes and moves the token; Throw then
 * starts ThrowRoutine, which flies along the curves, bounces while it keeps hitting something and
 * ends by invoking PointsEarned. The preview line and the throw share ThrowTarget and the same hit
 * tests. Start has to record the rest position before the first pull, since aim and reset are
 * measured from it.
 */
#include "app/game/Token.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/frame/ConstantsAudio.h"
#include "app/frame/Timing.h"
#include "engine/anim/Animator.h"
#include "engine/anim/TweenHelpers.h"
#include "engine/core/Props.h"
#include "engine/core/Random.h"
#include "engine/core/RectLayout.h"
#include "engine/core/Time.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/Screen.h"

namespace Obrin::QELWorld {
namespace {

constexpr Engine::Vec3 UNIT_SCALE{1, 1, 1};
constexpr float TOKEN_RAD_TO_DEG = 180.0f / std::numbers::pi_v<float>;

// Uniform between the two bounds in either order.
float UniformBetween(float pA, float pB) { return Engine::Random::Range(std::min(pA, pB), std::max(pA, pB)); }

Engine::Vec2 BodyCentre(const Engine::Rect& pRect) { return {pRect.x + pRect.w / 2, pRect.y + pRect.h / 2}; }

// Inclusive on all sides: a target on the body's edge is on the body.
bool BodyContains(const Engine::Rect& pRect, Engine::Vec2 pPoint) {
    return pPoint.x >= pRect.x && pPoint.x <= pRect.x + pRect.w && pPoint.y >= pRect.y && pPoint.y <= pRect.y + pRect.h;
}

void SetTokenScale(Engine::GameObject* pObject, Engine::Vec3 pScale) {
    if (pObject) Engine::GameObject::SetDrawn(pObject->rect().localScale, pScale);
}

// The pivot is a fraction of the rectangle: x 100, width 50 and pivot 0.5 give 125.
Engine::Vec2 PivotOnCanvas(const Engine::GameObject* pObject) {
    Engine::Rect rect = Engine::RectLayout::CanvasRect(pObject);
    Engine::Vec2 pivot = pObject->rect().pivot;
    return {rect.x + rect.w * pivot.x, rect.y + rect.h * pivot.y};
}

// Where anchored position (0, 0) of the object's frame (its parent and anchors) lies on the canvas,
// so that positions in the token's frame can be placed in any other object's.
Engine::Vec2 FrameOrigin(const Engine::GameObject* pObject) {
    // A pivot at canvas x 300 with an anchored x of 40 puts the origin at 260.
    return PivotOnCanvas(pObject) - pObject->rect().anchoredPosition.XY();
}

// An arc that leaves and meets the ground at both ends and peaks at half the flight.
Engine::AnimationCurve DefaultHeightCurve() { return Engine::AnimationCurve({{0, 0, 0, 4}, {0.5f, 1, 0, 0}, {1, 0, -4, 0}}); }

// An absent key is no error and leaves the curve in pOut as it was. A present one needs at least
// one entry, and pOut is written only after the whole list has been read, so a failure leaves no
// half-read curve behind.
bool ParseCurveKeys(const Engine::Props& pProps, const std::string& pKey, Engine::AnimationCurve* pOut, std::string* pError) {
    if (!pProps.Has(pKey)) return true;
    std::vector<Engine::Keyframe> keys;
    for (const Engine::Props& key : pProps.Array(pKey)) {
        if (!key.Has("time") || !key.Has("value")) {
            if (pError) *pError = "'" + pKey + "': every key needs a time and a value";
            return false;
        }
        keys.push_back({static_cast<float>(key.Number("time")), static_cast<float>(key.Number("value")),
                        static_cast<float>(key.Number("inTangent")), static_cast<float>(key.Number("outTangent"))});
    }
    if (keys.empty()) {
        if (pError) *pError = "'" + pKey + "' needs a list of keys";
        return false;
    }
    *pOut = Engine::AnimationCurve(std::move(keys));
    return true;
}

}  // namespace

// With the two linear defaults the token moves evenly along its path and only the height curve
// bends it.
Token::Token()
    : _heightCurve(DefaultHeightCurve()),
      _translateCurve(Engine::AnimationCurve::Linear(0, 0, 1, 1)),
      _accelerationCurve(Engine::AnimationCurve::Linear(0, 0, 1, 1)) {}

bool Token::Configure(const Engine::Props& pProps, std::string* pError) {
    // Stops at the first list that fails; curves read before it have already been replaced.
    return ParseCurveKeys(pProps, "heightCurve", &_heightCurve, pError) &&
           ParseCurveKeys(pProps, "translateCurve", &_translateCurve, pError) &&
           ParseCurveKeys(pProps, "accelerationCurve", &_accelerationCurve, pError);
}

void Token::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.BindList("_animators", _animators);
    pBinder.BindList("_images", _images);
    pBinder.Bind("_cauldronHitParticles", _cauldronHitParticles);
    pBinder.Bind("_landedParticles", _landedParticles);
    pBinder.Bind("_beam", _beam);
    pBinder.Bind("_arrow", _arrow);
    pBinder.Bind("_trajectoryLineRenderer", _trajectoryLineRenderer);
    pBinder.Bind("_trajectoryLanding", _trajectoryLanding);
}

void Token::SetCurves(Engine::AnimationCurve pHeight, Engine::AnimationCurve pTranslate,
                      Engine::AnimationCurve pAcceleration) {
    _heightCurve = std::move(pHeight);
    _translateCurve = std::move(pTranslate);
    _accelerationCurve = std::move(pAcceleration);
}

void Token::Start() {
    // The aim, the upper limit of the pull and the reset all refer to this point, so the token
    // must stand at its rest when Start runs.
    _initialAnchor = Anchor();
    _initialPosition = gameObject()->rect().anchoredPosition;
    // The landing scale follows the screen's aspect relative to the layout's own portrait aspect:
    // the plain width / height (0.56 on a 9:16 phone) shrank a far landing to a few pixels.
    int height = Engine::Screen::height();
    // A 1080 x 2400 screen with a 1080 x 1920 reference gives 0.45 / 0.5625 = 0.8. If a size
    // needed here is not positive, the factor keeps its initial value.
    Engine::Vec2 reference = Engine::Screen::ReferenceResolution();
    if (height > 0 && reference.x > 0 && reference.y > 0)
        _scaleAdjustment = (static_cast<float>(Engine::Screen::width()) / static_cast<float>(height)) /
                           (reference.x / reference.y);
    StopCelebration();
    ShowHelpers(false);
}

void Token::OnDestroy() { CancelTweens(); }

Engine::Vec2 Token::Anchor() const { return gameObject()->rect().anchoredPosition.XY(); }

void Token::SetAnchor(Engine::Vec2 pAnchor) {
    Engine::Vec3 position = gameObject()->rect().anchoredPosition;
    Engine::GameObject::SetDrawn(gameObject()->rect().anchoredPosition, Engine::Vec3(pAnchor.x, pAnchor.y, position.z));
}

Engine::Animator* Token::CurrentAnimator() const { return _animator.Get(); }

bool Token::IsThrowing() const { return Engine::RoutineRunner::Default().IsRunning(_throwRoutine); }

// Hides the images before showing the one for pWorld. An index outside the lists leaves the token
// without an animator or a visible image, which the other methods allow for by testing the
// animator.
void Token::SetType(int pWorld) {
    _world = pWorld;
    _animator = pWorld >= 0 && pWorld < static_cast<int>(_animators.size()) ? _animators[pWorld]
                                                                            : Engine::Weak<Engine::Animator>();
    for (auto& image : _images)
        if (image) image->gameObject()->SetActive(false);
    if (pWorld >= 0 && pWorld < static_cast<int>(_images.size()) && _images[pWorld])
        _images[pWorld]->gameObject()->SetActive(true);
}

// Angle in radians from the token towards its rest, which is the direction opposite to the pull. A
// token 100 straight below its rest gives 90 degrees; one pulled 100 down and 100 to the left
// gives 45.
float Token::AngleToRest() const {
    Engine::Vec2 at = Anchor();
    return std::atan2(_initialAnchor.y - at.y, _initialAnchor.x - at.x);
}

void Token::UpdatePositionAndArrow(float pPower, Engine::Vec2 pPosition, const std::vector<Vec4>& ptargetEllipse,
                                   const std::vector<Engine::Rect>& pTargetBase, const std::vector<float>& pScale,
                                   int pWorld) {
    // The cauldron lists are matched by index and replaced on each drag step. The throw reads
    // these stored lists, so it works with the shapes given by the last step before the release.
    _world = pWorld;
    _cauldronEllipse = ptargetEllipse;
    _cauldronBase = pTargetBase;
    _cauldronScale = pScale;
    _throwPower = pPower;
    // The token follows the finger sideways and down, never above its rest.
    Engine::GameObject::SetDrawn(gameObject()->rect().anchoredPosition,
                                 Engine::Vec3(pPosition.x, std::min(pPosition.y, _initialPosition.y), _initialPosition.z));
    // A pull straight down gives 90 - 90 = 0, an unturned arrow; a pull equally far down and left
    // gives 45 - 90 = -45.
    if (Engine::GameObject* arrow = _arrow.Get())
        Engine::GameObject::SetDrawn(arrow->rect().rotation, AngleToRest() * TOKEN_RAD_TO_DEG - 90);
    // Has to come before CalculateTrajectory, which may hide the landing marker again that this
    // call switches on.
    ShowHelpers(true);
    CalculateTrajectory();
}

// The height depends on the power alone, while the pull's angle sets the sideways part. With a
// rest y of 100, power 0.5 and a THROW_POSITION of, say, 800, the height is 500; x is then 0 for a
// straight pull and about 354 for 45 degrees. The angle comes from the current anchor, so call
// this before the flight moves the token.
Engine::Vec2 Token::ThrowTarget() const {
    float theta = AngleToRest();
    float distance = _throwPower * THROW_POSITION + _initialAnchor.y;
    return {std::cos(theta) * distance, distance};
}

Engine::Vec3 Token::TargetScale() const {
    // Full power gives MIN_SCALE and no power MAX_SCALE, each times the screen factor.
    return UNIT_SCALE * (Engine::Lerp(MIN_SCALE, MAX_SCALE, 1 - _throwPower) * _scaleAdjustment);
}

// The ellipse is its centre in x and y and its full width and height in z and w. For one of 200 x
// 100 around (0, 0), the point (60, 40) gives 0.6 squared plus 0.8 squared = 1, which is on the
// edge and counts as inside. An ellipse without size contains nothing.
bool Token::PointWithinEllipse(Vec4 pEllipse, Engine::Vec2 pPoint) {
    float rx = pEllipse.z / 2, ry = pEllipse.w / 2;
    if (rx <= 0 || ry <= 0) return false;
    float dx = (pPoint.x - pEllipse.x) / rx, dy = (pPoint.y - pEllipse.y) / ry;
    return dx * dx + dy * dy <= 1;
}

// Returns -1 when there are no cauldrons. The list is walked from its end with a strict
// comparison, so of two equally near cauldrons the one with the higher index wins. With
// pBaseOffset the distance is taken from a point below the rim: rim y 500, base height 120 and
// scale 0.5 give 440. A missing base counts as height 0, a missing scale as 1.
int Token::ClosestCauldron(Engine::Vec2 pPos, bool pBaseOffset) const {
    int closest = -1;
    float best = std::numeric_limits<float>::infinity();
    for (int i = static_cast<int>(_cauldronEllipse.size()) - 1; i >= 0; --i) {
        Engine::Vec2 reference{_cauldronEllipse[i].x, _cauldronEllipse[i].y};
        if (pBaseOffset) {
            float height = i < static_cast<int>(_cauldronBase.size()) ? _cauldronBase[i].h : 0;
            float scale = i < static_cast<int>(_cauldronScale.size()) ? _cauldronScale[i] : 1;
            reference.y -= height * scale;
        }
        float distance = (pPos - reference).Length();
        if (distance < best) {
            best = distance;
            closest = i;
        }
    }
    return closest;
}

// Tests the rim scaled by GRACE_MULTIPLIER about its centre. An index out of range is no hit, so
// the -1 of ClosestCauldron can be passed straight in.
bool Token::DirectHit(int pCauldron, Engine::Vec2 pPoint) const {
    if (pCauldron < 0 || pCauldron >= static_cast<int>(_cauldronEllipse.size())) return false;
    Vec4 rim = _cauldronEllipse[pCauldron];
    return PointWithinEllipse({rim.x, rim.y, rim.z * GRACE_MULTIPLIER, rim.w * GRACE_MULTIPLIER}, pPoint);
}

// The listener answers through the callback, which writes into a local variable, so it must answer
// during Invoke and must not keep the callback. Without an answer the ground counts as free; if
// several come, the last one holds.
TokenHazard Token::Ask(Engine::Vec2 pPoint) {
    TokenHazard answer = TokenHazard::NONE;
    LandingCheck.Invoke(pPoint, [&answer](TokenHazard pHazard) { answer = pHazard; });
    return answer;
}

// Returns the innermost ring that contains the point, or RING_COUNT + 1 for a point outside them
// all or an unknown cauldron. The rings take their size from the rim but are centred on the y of
// the base rectangle.
int Token::RingOf(int pCauldron, Engine::Vec2 pPoint) const {
    if (pCauldron < 0 || pCauldron >= static_cast<int>(_cauldronEllipse.size())) return RING_COUNT + 1;
    Vec4 rim = _cauldronEllipse[pCauldron];
    float foot = pCauldron < static_cast<int>(_cauldronBase.size()) ? _cauldronBase[pCauldron].y : rim.y;
    for (int ring = 0; ring <= RING_COUNT; ++ring) {
        // The lower limit of 1 gives ring 0 the size of the rim instead of none. With a
        // RING_INCREASE of, say, 1.5, rings 0, 1 and 2 are 1, 1.5 and 3 times the rim.
        float m = std::max(1.0f, RING_INCREASE * static_cast<float>(ring));
        if (PointWithinEllipse({rim.x, foot, rim.z * m, rim.w * m}, pPoint)) return ring;
    }
    return RING_COUNT + 1;
}

// The two kinds of help exclude each other: with _isFtux the path and its landing marker,
// otherwise the arrow.
void Token::ShowHelpers(bool pShow) {
    if (Engine::GameObject* arrow = _arrow.Get()) arrow->SetActive(pShow && !_isFtux);
    if (Engine::LineRenderer* line = _trajectoryLineRenderer.Get()) line->gameObject()->SetActive(pShow && _isFtux);
    if (Engine::GameObject* marker = _trajectoryLanding.Get()) marker->SetActive(pShow && _isFtux);
}

void Token::CalculateTrajectory() {
    if (!_isFtux) return;
    Engine::Vec2 target = ThrowTarget();
    Engine::GameObject* marker = _trajectoryLanding.Get();
    bool markerShown = true;
    int cauldron = ClosestCauldron(target, false);
    // Follows the same order of tests as ThrowRoutine, so the preview ends where the first flight
    // will. The marker is left out on a cauldron and wherever the ground is not free.
    if (DirectHit(cauldron, target)) {
        target = {_cauldronEllipse[cauldron].x, _cauldronEllipse[cauldron].y};
        markerShown = false;
    } else if (cauldron >= 0 && cauldron < static_cast<int>(_cauldronBase.size()) &&
               BodyContains(_cauldronBase[cauldron], target)) {
        markerShown = false;
    } else {
        markerShown = Ask(target) == TokenHazard::NONE;
    }

    Engine::Vec2 start = Anchor();
    float arc = _throwPower * THROW_HEIGHT;
    _trajectoryPoints.clear();
    _trajectoryPoints.reserve(TRAJECTORY_POINTS + 2);
    _trajectoryPoints.push_back(start);
    for (int i = 0; i < TRAJECTORY_POINTS; ++i) {
        // The fraction stays below 1, for example 0.95 at the last of 20 points, so the target is
        // appended after the loop to complete the path.
        float tau = _accelerationCurve.Evaluate(static_cast<float>(i) / TRAJECTORY_POINTS);
        _trajectoryPoints.push_back({Engine::Lerp(start.x, target.x, _translateCurve.Evaluate(tau)),
                                     Engine::Lerp(start.y, target.y, tau) + Engine::Lerp(0, arc, _heightCurve.Evaluate(tau))});
    }
    _trajectoryPoints.push_back(target);

    Engine::Vec2 origin = FrameOrigin(gameObject());
    if (Engine::LineRenderer* line = _trajectoryLineRenderer.Get()) {
        // Moves points from the token's frame to the line's pivot: with the frame origin at canvas
        // x 300 and the pivot at 200, a point at 50 becomes 150.
        Engine::Vec2 offset = origin - PivotOnCanvas(line->gameObject());
        std::vector<Engine::Vec2> local;
        local.reserve(_trajectoryPoints.size());
        for (Engine::Vec2 point : _trajectoryPoints) local.push_back(point + offset);
        line->SetPoints(std::move(local));
    }
    if (marker) {
        marker->SetActive(markerShown);
        SetTokenScale(marker, TargetScale());
        // Uses the marker's frame origin and not its pivot, because the pivot moves along with the
        // marker.
        Engine::Vec2 at = target + origin - FrameOrigin(marker);
        Engine::GameObject::SetDrawn(marker->rect().anchoredPosition,
                                     Engine::Vec3(at.x, at.y, marker->rect().anchoredPosition.z));
    }
}

void Token::Throw() {
    if (Engine::Animator* animator = _animator.Get()) {
        animator->SetEnabled(true);
        animator->SetTrigger("Spin");
    }
    // One throw at a time: a new one replaces a throw still in the air.
    Engine::RoutineRunner::Default().Stop(_throwRoutine);
    // A count left from the last throw would cut this throw's bounces short.
    _bounces = 0;
    _throwRoutine = Engine::RoutineRunner::Default().Start(this, ThrowRoutine());
    ShowHelpers(false);
}

// Runs one throw over many frames: aim, flight, bounces, then landing. PointsEarned comes at the
// very end, so a throw that is stopped on the way reports nothing.
Engine::Routine Token::ThrowRoutine() {
    Engine::Vec2 start = Anchor();
    const float flightTime = _throwPower * THROW_TIME + BASE_THROW_TIME;
    // Target and scale are fixed before the token moves and before a bounce lowers _throwPower,
    // since they are derived from the current anchor and that power.
    Engine::Vec2 target = ThrowTarget();
    const Engine::Vec3 targetScale = TargetScale();
    int ring = -1;
    int cauldron = ClosestCauldron(target, false);
    Hits hits;
    // A point that lies both in the rim and on the body counts as a direct hit, so this test comes
    // first. It moves the target to the rim's centre and leaves both hit flags unset, which skips
    // the bounces.
    if (DirectHit(cauldron, target)) {
        target = {_cauldronEllipse[cauldron].x, _cauldronEllipse[cauldron].y};
        ring = 0;
    } else if (cauldron >= 0 && cauldron < static_cast<int>(_cauldronBase.size()) &&
               BodyContains(_cauldronBase[cauldron], target)) {
        hits.base = true;
    } else {
        hits.obstacle = Ask(target) == TokenHazard::BOUNCE;
    }

    // Adds the arc to the straight line between start and target. With the default curves, y from
    // -100 to 500 and an arc of 200, halfway gives 200 + 200 = 400.
    auto flightAt = [&](float pTau, float pArc) {
        return Engine::Vec2(Engine::Lerp(start.x, target.x, _translateCurve.Evaluate(pTau)),
                            Engine::Lerp(start.y, target.y, pTau) + Engine::Lerp(0, pArc, _heightCurve.Evaluate(pTau)));
    };
    for (float t = 0; t <= flightTime; t += Engine::Time::deltaTime()) {
        float tau = _accelerationCurve.Evaluate(t / flightTime);
        SetAnchor(flightAt(tau, _throwPower * THROW_HEIGHT));
        // The scale is clamped because a configured acceleration curve may leave the range 0 to 1;
        // the position is allowed to follow it.
        SetTokenScale(gameObject(), Engine::Lerp(UNIT_SCALE, targetScale, std::clamp(tau, 0.0f, 1.0f)));
        co_await Engine::NextFrame();
    }
    // The last frame fell short of the flight's end: come to rest where the path ends.
    float endTau = _accelerationCurve.Evaluate(1);
    SetAnchor(flightAt(endTau, _throwPower * THROW_HEIGHT));
    SetTokenScale(gameObject(), Engine::Lerp(UNIT_SCALE, targetScale, std::clamp(endTau, 0.0f, 1.0f)));

    // Each bounce tests its new landing point and sets the flags again, so the token goes on until
    // it meets free ground, drops into a cauldron or has used up MAX_BOUNCES.
    while ((hits.base || hits.obstacle) && _bounces < MAX_BOUNCES) {
        ++_bounces;
        if (Engine::ParticleSystem* particles = _cauldronHitParticles.Get()) particles->Play();
        start = target;
        // The power falls to a quarter each time, such as 0.8, 0.2, 0.05, and the arc with it. The
        // bounce time does not shrink further: it is a quarter of the first flight for each
        // bounce.
        _throwPower *= 0.25f;
        const float bounceTime = flightTime * 0.25f;
        Engine::Rect body = cauldron >= 0 && cauldron < static_cast<int>(_cauldronBase.size()) ? _cauldronBase[cauldron]
                                                                                              : Engine::Rect{};
        std::string sound;
        if (hits.obstacle) {
            sound = ConstantsAudio::TOKEN_GROUND_HIT;
            // The shift is random and taken from the body's edges. A body with x -40, width 80, y
            // 300 and height 100 gives -10 to 10 sideways and 0 to 100 downwards.
            target.y -= UniformBetween(0, (body.y + body.h) * 0.25f);
            target.x += UniformBetween(body.x * 0.25f, (body.x + body.w) * 0.25f);
        }
        // After a bounce both flags can be set; the shifts then add up and this sound replaces the
        // ground's.
        if (hits.base) {
            // Below the cauldron, mirrored sideways about the hit point away from its centre.
            sound = _world >= 0 && _world < static_cast<int>(ConstantsAudio::TOKEN_HIT_SOUNDS.size())
                        ? ConstantsAudio::TOKEN_HIT_SOUNDS[_world]
                        : ConstantsAudio::TOKEN_GROUND_HIT;
            Engine::Vec2 centre = BodyCentre(body);
            // If only the body was hit, this ends at the centre's y minus the body's height. With
            // centre y 250, height 100 and a hit at 270 the drop is 100 + 20 = 120, down to 150. A
            // hit 10 to the right of the centre ends 20 to the right.
            target.y -= body.h - (centre.y - start.y);
            target.x -= centre.x - start.x;
        }
        if (!sound.empty()) PlaySound.Invoke(sound);

        // A bounce runs evenly from start to target without the translate and acceleration curves,
        // with half the arc that a flight of the same power would have.
        auto bounceAt = [&](float pU) {
            return Engine::Vec2(Engine::Lerp(start.x, target.x, pU),
                                Engine::Lerp(start.y, target.y, pU) +
                                    Engine::Lerp(0, _throwPower * THROW_HEIGHT * 0.5f, _heightCurve.Evaluate(pU)));
        };
        for (float t = 0; t <= bounceTime; t += Engine::Time::deltaTime()) {
            SetAnchor(bounceAt(t / bounceTime));
            co_await Engine::NextFrame();
        }
        SetAnchor(bounceAt(1));

        // Looked up again because the token may now be nearer to another cauldron than the one it
        // bounced off.
        cauldron = ClosestCauldron(target, false);
        hits.base = cauldron >= 0 && cauldron < static_cast<int>(_cauldronBase.size()) &&
                    BodyContains(_cauldronBase[cauldron], target);
        hits.obstacle = Ask(target) == TokenHazard::BOUNCE;
        // A bounce can still drop in; clearing the flags then ends the loop.
        if (DirectHit(cauldron, target)) {
            target = {_cauldronEllipse[cauldron].x, _cauldronEllipse[cauldron].y};
            SetAnchor(target);
            ring = 0;
            hits = {};
        }
    }

    PlaySound.Invoke(ConstantsAudio::TOKEN_GROUND_HIT);
    Engine::Animator* animator = _animator.Get();
    if (animator) animator->SetTrigger("Land");
    bool outOfBounds = Ask(target) == TokenHazard::MISS;
    // Measured from the lowered reference point this time, since RingOf also judges the landing at
    // the cauldron's base and not at its rim.
    cauldron = ClosestCauldron(target, true);
    if (ring == 0) {
        // Dropped into the cauldron.
        if (animator) SetTokenScale(animator->gameObject(), {0, 0, 0});
    } else {
        ring = RingOf(cauldron, target);
    }
    // RING_COUNT + 1 means outside all rings and gets no celebration.
    if (ring <= RING_COUNT) StartCelebration(0.75f);
    // Hides the token by its scale; ResetPosition sets it back to 1.
    if (outOfBounds) SetTokenScale(gameObject(), {0, 0, 0});
    // Cleared before the event, so that a listener calling Throw does not stop the routine that is
    // still invoking it. Clearing it afterwards would wipe the handle of the new throw.
    _throwRoutine = {};
    PointsEarned.Invoke(ring, cauldron);
}

void Token::StartCelebration(float pTime) {
    if (Engine::ParticleSystem* particles = _landedParticles.Get()) particles->Play();
    Engine::GameObject* beam = _beam.Get();
    if (!beam) return;
    beam->SetActive(true);
    // Starts at double width and without height, so the beam narrows while it rises to its normal
    // size.
    SetTokenScale(beam, {2, 0, 0});
    Engine::TweenScale(beam, UNIT_SCALE, pTime).SetEase(Engine::Ease::OutBack).SetId(TOKEN_TWEEN_ID);
}

void Token::StopCelebration() {
    if (Engine::ParticleSystem* particles = _landedParticles.Get()) particles->Stop();
    if (Engine::GameObject* beam = _beam.Get()) beam->SetActive(false);
}

// Leaves a running ThrowRoutine alone, which would go on moving the token; CancelTweens is what
// ends a throw.
void Token::Reset() {
    if (Engine::Animator* animator = _animator.Get()) {
        animator->SetEnabled(true);
        animator->SetTrigger("Stop");
    }
    ResetPosition();
}

void Token::ResetPosition() {
    Engine::GameObject::SetDrawn(gameObject()->rect().anchoredPosition,
                                 Engine::Vec3(_initialAnchor.x, _initialAnchor.y, _initialPosition.z));
    // Undoes the zero scale that a drop into a cauldron leaves on the animator's object.
    if (Engine::Animator* animator = _animator.Get()) SetTokenScale(animator->gameObject(), UNIT_SCALE);
    SetTokenScale(gameObject(), UNIT_SCALE);
    StopCelebration();
    ShowHelpers(false);
}

void Token::CancelTweens() {
    Engine::RoutineRunner::Default().Stop(_throwRoutine);
    _throwRoutine = {};
    KillById(TOKEN_TWEEN_ID);
}

}  // namespace Obrin::QELWorld
