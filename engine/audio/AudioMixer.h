#pragma once
// A mixer: a tree of groups whose volumes (in decibels) come from named snapshots. The mixer
// blends any set of its snapshots by weight, at once or over a transition time advanced with
// the mix. Sources route to a group; their sound is scaled by the group's gain and its parents'.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

class AudioMixer;
class Props;

class AudioMixerGroup {
public:
    const std::string& name() const { return _name; }
    AudioMixer* audioMixer() const { return _mixer; }

private:
    friend class AudioMixer;
    AudioMixerGroup(AudioMixer* pMixer, std::string pName, int pParent)
        : _mixer(pMixer), _name(std::move(pName)), _parent(pParent) {}
    AudioMixer* _mixer;
    std::string _name;
    int _parent;  // index of the parent group, -1 for the root
};

class AudioMixerSnapshot {
public:
    const std::string& name() const { return _name; }
    AudioMixer* audioMixer() const { return _mixer; }
    // Volume in decibels for each group it sets; groups it does not name keep 0 dB.
    const std::map<std::string, float>& volumes() const { return _volumes; }

private:
    friend class AudioMixer;
    AudioMixerSnapshot(AudioMixer* pMixer, std::string pName, std::map<std::string, float> pVolumes)
        : _mixer(pMixer), _name(std::move(pName)), _volumes(std::move(pVolumes)) {}
    AudioMixer* _mixer;
    std::string _name;
    std::map<std::string, float> _volumes;
};

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    // At or below this a group is silent.
    static constexpr float SILENT_DB = -80.0f;

    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // A mixer with one root group named pRootGroup.
    static std::shared_ptr<AudioMixer> Create(const std::string& pName,
                                              const std::string& pRootGroup = "Master");
    // A mixer from its asset:
    //   {"name": "Music", "groups": [{"name": "Master"}, {"name": "Loops", "parent": "Master"}],
    //    "snapshots": [{"name": "Muted", "volumes": {"Master": -80}}, {"name": "Unmuted", "volumes": {}}]}
    // The first group is the root. Null with a message when the asset is malformed.
    static std::shared_ptr<AudioMixer> FromProps(const Props& pAsset, std::string* pError);

    const std::string& name() const { return _name; }

    // False when the name is taken or the parent unknown.
    bool AddGroup(const std::string& pName, const std::string& pParent);
    // The first snapshot added is the mixer's starting state.
    bool AddSnapshot(const std::string& pName, std::map<std::string, float> pVolumesDb);

    // Keeps the mixer alive as long as the handle lives. Null when there is no such group.
    std::shared_ptr<AudioMixerGroup> FindGroup(const std::string& pName);
    const AudioMixerSnapshot* FindSnapshot(const std::string& pName) const;
    std::vector<std::string> SnapshotNames() const;

    // Moves every group volume towards the weighted mean of the snapshots' values, reached after
    // pTimeToReach seconds of mixing (at once when 0). Snapshots of another mixer and weights
    // that are not positive count for nothing; with no positive weight nothing changes.
    void TransitionToSnapshots(const std::vector<const AudioMixerSnapshot*>& pSnapshots,
                               const std::vector<float>& pWeights, float pTimeToReach);
    void TransitionTo(const AudioMixerSnapshot* pSnapshot, float pTimeToReach);
    // The weight each snapshot had in the last blend (0 for the others), by snapshot name.
    float SnapshotWeight(const std::string& pSnapshot) const;

    // Current volume of the group in decibels (SILENT_DB for an unknown group).
    float GroupVolumeDb(const std::string& pGroup) const;
    // Linear gain of the group times its parents' gains.
    float GroupGain(const AudioMixerGroup& pGroup) const;

    // Moves a running transition on by pSeconds; the audio system calls this with the mix.
    void Advance(float pSeconds);

private:
    explicit AudioMixer(std::string pName);
    int GroupIndex(const std::string& pName) const;
    void ApplySnapshot(const AudioMixerSnapshot& pSnapshot);

    std::string _name;
    std::vector<std::unique_ptr<AudioMixerGroup>> _groups;
    std::vector<std::unique_ptr<AudioMixerSnapshot>> _snapshots;
    std::vector<float> _volumesDb;  // by group index
    std::vector<float> _fromDb;     // transition start
    std::vector<float> _targetDb;   // transition end
    float _transitionTime = 0;
    float _transitionElapsed = 0;
    std::map<std::string, float> _weights;
};

}  // namespace Engine
