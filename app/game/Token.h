#pragma once
// The token of the token toss: it follows the drag on the power meter, aims (the arrow, or the
// trajectory preview in the tutorial), flies along its three curves, bounces off a cauldron's body
// or an obstacle, lands, decides the ring around the nearest cauldron it came to rest in and
// reports it. The round around it feeds it the cauldrons' shapes and answers its landing checks
// (app/game/ITokenRound.h).
#include <functional>
#include <string>
#include <vector>

#include "app/game/ITokenRound.h"
#include "app/game/TokenHazard.h"
#include "engine/anim/AnimationCurve.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"
#include "engine/routine/RoutineRunner.h"
#include "engine/ui/UiEvent.h"

namespace Engine {
class Animator;
class Image;
class LineRenderer;
class ParticleSystem;
}  // namespace Engine

namespace Obrin::QELWorld {

class Token : public Engine::Component {
public:
    static constexpr float THROW_POSITION = 500.0f;
    static constexpr float THROW_HEIGHT = 600.0f;
    static constexpr float THROW_TIME = 0.5f;
    static constexpr float BASE_THROW_TIME = 0.5f;
    static constexpr float MIN_SCALE = 0.1f;
    static constexpr float MAX_SCALE = 0.3f;
    static constexpr float GRACE_MULTIPLIER = 1.75f;
    static constexpr int TRAJECTORY_POINTS = 50;
    static constexpr const char* TOKEN_TWEEN_ID = "TokenTweenId";
    // Ring i is max(1, RING_INCREASE * i) times the rim; one ring per entry of the point table.
    static constexpr float RING_INCREASE = 2.5f;
    static constexpr int RING_COUNT = 5;
    // A throw bounces at most this often; the next check lands it where it is.
    static constexpr int MAX_BOUNCES = 8;

    using LandingAnswer = std::function<void(TokenHazard)>;

    // Until set: straight along the path, with an arc that peaks at half the flight and touches
    // down on the target.
    Token();

    // Asks the round to play a sound.
    Engine::UiEvent<const std::string&> PlaySound;
    // The result of a throw: the ring (0 in the cauldron to 5, 6 no ring) and the cauldron index
    // (-1 without cauldrons).
    Engine::UiEvent<int, int> PointsEarned;
    // Asks the round what lies at a point; the round answers at once through the callback.
    Engine::UiEvent<Engine::Vec2, const LandingAnswer&> LandingCheck;

    // Chooses the world's animator and shows only the world's face.
    void SetType(int pWorld);
    void IsFtux(bool pFtux) { _isFtux = pFtux; }
    // Follows the drag: the token under the finger (never above its rest height), the aim and the
    // preview. One entry per cauldron in each list.
    void UpdatePositionAndArrow(float pPower, Engine::Vec2 pPosition, const std::vector<Vec4>& ptargetEllipse,
                                const std::vector<Engine::Rect>& pTargetBase, const std::vector<float>& pScale,
                                int pWorld);
    void Throw();
    // Back at rest for the next throw ("Stop").
    void Reset();
    void ResetPosition();
    // Stops a running throw and the token's tweens (the view closes).
    void CancelTweens();
    void ShowHelpers(bool pShow);
    void StartCelebration(float pTime);
    void StopCelebration();
    // The nearest cauldron's index by its rim centre (lowered by its scaled body height with
    // pBaseOffset); -1 without cauldrons.
    int ClosestCauldron(Engine::Vec2 pPos, bool pBaseOffset) const;
    static bool PointWithinEllipse(Vec4 pEllipse, Engine::Vec2 pPoint);
    // The tutorial's preview line and landing marker.
    void CalculateTrajectory();

    // The flight shape: flight progress to path progress, the sideways motion, the arc.
    void SetCurves(Engine::AnimationCurve pHeight, Engine::AnimationCurve pTranslate,
                   Engine::AnimationCurve pAcceleration);
    // Where a throw from the current position with the current power lands (before any snap).
    Engine::Vec2 ThrowTarget() const;
    Engine::Vec3 TargetScale() const;

    float ThrowPower() const { return _throwPower; }
    bool IsThrowing() const;
    bool Ftux() const { return _isFtux; }
    int World() const { return _world; }
    int Bounces() const { return _bounces; }
    Engine::Vec2 InitialAnchor() const { return _initialAnchor; }
    // The preview's points in the token's frame (first the token, last the target); the line
    // renderer gets them in its own space.
    const std::vector<Engine::Vec2>& TrajectoryPoints() const { return _trajectoryPoints; }
    Engine::Animator* CurrentAnimator() const;

    // "heightCurve", "translateCurve", "accelerationCurve": each a list of keys
    // {"time", "value", "inTangent", "outTangent"}.
    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    struct Hits {
        bool base = false;
        bool obstacle = false;
    };
    Engine::Routine ThrowRoutine();
    TokenHazard Ask(Engine::Vec2 pPoint);
    bool DirectHit(int pCauldron, Engine::Vec2 pPoint) const;
    int RingOf(int pCauldron, Engine::Vec2 pPoint) const;
    Engine::Vec2 Anchor() const;
    void SetAnchor(Engine::Vec2 pAnchor);
    float AngleToRest() const;

    std::vector<Engine::Weak<Engine::Animator>> _animators;
    std::vector<Engine::Weak<Engine::Image>> _images;
    Engine::Weak<Engine::Animator> _animator;
    Engine::AnimationCurve _heightCurve;
    Engine::AnimationCurve _translateCurve;
    Engine::AnimationCurve _accelerationCurve;
    Engine::Weak<Engine::ParticleSystem> _cauldronHitParticles;
    Engine::Weak<Engine::ParticleSystem> _landedParticles;
    Engine::Weak<Engine::GameObject> _beam;
    Engine::Weak<Engine::GameObject> _arrow;
    Engine::Weak<Engine::LineRenderer> _trajectoryLineRenderer;
    Engine::Weak<Engine::GameObject> _trajectoryLanding;
    std::vector<Engine::Vec2> _trajectoryPoints;
    float _throwPower = 0;
    std::vector<Vec4> _cauldronEllipse;
    std::vector<Engine::Rect> _cauldronBase;
    std::vector<float> _cauldronScale;
    int _world = 0;
    Engine::Vec2 _initialAnchor;
    Engine::Vec3 _initialPosition;
    Engine::RoutineHandle _throwRoutine;
    bool _isFtux = false;
    float _scaleAdjustment = 1;
    bool _started = false;
    int _bounces = 0;
};

}  // namespace Obrin::QELWorld
