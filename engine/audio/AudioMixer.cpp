/*
 * Keeps a tree of volume groups and blends named sets of decibel values over it. Groups sit in one
 * vector, each parent before its children, and the current volumes sit in a second vector under
 * the same indices. A blend stores its end values as a target, Advance moves the current volumes
 * there as sound is mixed, and GroupGain turns them into the linear factor that scales a source.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Props.h"

namespace Engine {

AudioMixer::AudioMixer(std::string pName) : _name(std::move(pName)) {
    // The audio system keeps this raw pointer to advance the mixer, so the destructor has to take
    // it out again.
    AudioSystem::Default().AddMixer(this);
}

AudioMixer::~AudioMixer() {
    AudioSystem::Default().RemoveMixer(this);
}

std::shared_ptr<AudioMixer> AudioMixer::Create(const std::string& pName, const std::string& pRootGroup) {
    std::shared_ptr<AudioMixer> mixer(new AudioMixer(pName));
    mixer->_groups.push_back(
        std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(mixer.get(), pRootGroup, -1)));
    mixer->_volumesDb.push_back(0);
    return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::FromProps(const Props& pAsset, std::string* pError) {
    auto fail = [&](const std::string& pWhy) {
        if (pError) *pError = "mixer '" + pAsset.String("name") + "': " + pWhy;
        return nullptr;
    };
    std::vector<Props> groups = pAsset.Array("groups");
    if (groups.empty() || groups.front().String("name").empty())
        return fail("needs a first (root) group with a name");
    // From here on a failed return drops the last owner of the half-built mixer, whose destructor
    // also takes it off the audio system's list.
    auto mixer = Create(pAsset.String("name"), groups.front().String("name"));
    for (size_t i = 1; i < groups.size(); ++i) {
        std::string parent = groups[i].String("parent", groups.front().String("name"));
        // Groups are added in the order of the asset, so a parent has to be listed before its
        // children.
        if (!mixer->AddGroup(groups[i].String("name"), parent))
            return fail("group '" + groups[i].String("name") +
                        "' is unnamed, repeated or has an unknown parent");
    }
    for (const Props& snapshot : pAsset.Array("snapshots")) {
        std::map<std::string, float> volumes;
        Props values = snapshot.Child("volumes");
        for (const std::string& group : values.Keys()) {
            if (mixer->GroupIndex(group) < 0) return fail("snapshot sets unknown group '" + group + "'");
            volumes[group] = static_cast<float>(values.Number(group, 0));
        }
        if (!mixer->AddSnapshot(snapshot.String("name"), std::move(volumes)))
            return fail("snapshot '" + snapshot.String("name") + "' is unnamed or repeated");
    }
    return mixer;
}

int AudioMixer::GroupIndex(const std::string& pName) const {
    for (size_t i = 0; i < _groups.size(); ++i)
        if (_groups[i]->_name == pName) return static_cast<int>(i);
    return -1;
}

bool AudioMixer::AddGroup(const std::string& pName, const std::string& pParent) {
    int parent = GroupIndex(pParent);
    if (pName.empty() || parent < 0 || GroupIndex(pName) >= 0) return false;
    // The parent's index is smaller than the new group's own, so there can be no cycle and the
    // walk in GroupGain ends. Both vectors grow together to keep their indices matched.
    _groups.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(this, pName, parent)));
    _volumesDb.push_back(0);
    return true;
}

bool AudioMixer::AddSnapshot(const std::string& pName, std::map<std::string, float> pVolumesDb) {
    if (pName.empty() || FindSnapshot(pName)) return false;
    _snapshots.push_back(
        std::unique_ptr<AudioMixerSnapshot>(new AudioMixerSnapshot(this, pName, std::move(pVolumesDb))));
    if (_snapshots.size() == 1) {
        ApplySnapshot(*_snapshots.front());
        _weights[pName] = 1;
    }
    return true;
}

void AudioMixer::ApplySnapshot(const AudioMixerSnapshot& pSnapshot) {
    for (size_t i = 0; i < _groups.size(); ++i) {
        auto it = pSnapshot._volumes.find(_groups[i]->_name);
        _volumesDb[i] = it == pSnapshot._volumes.end() ? 0.0f : it->second;
    }
    _transitionTime = 0;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(const std::string& pName) {
    int index = GroupIndex(pName);
    if (index < 0) return nullptr;
    // The aliasing constructor points at the group but shares ownership of the whole mixer. The
    // group's address stays put when the vector grows, since it holds unique_ptrs.
    return std::shared_ptr<AudioMixerGroup>(shared_from_this(), _groups[index].get());
}

const AudioMixerSnapshot* AudioMixer::FindSnapshot(const std::string& pName) const {
    for (auto& snapshot : _snapshots)
        if (snapshot->_name == pName) return snapshot.get();
    return nullptr;
}

std::vector<std::string> AudioMixer::SnapshotNames() const {
    std::vector<std::string> names;
    for (auto& snapshot : _snapshots) names.push_back(snapshot->_name);
    return names;
}

void AudioMixer::TransitionToSnapshots(const std::vector<const AudioMixerSnapshot*>& pSnapshots,
                                       const std::vector<float>& pWeights, float pTimeToReach) {
    std::vector<double> sums(_groups.size(), 0);
    std::map<std::string, float> weights;
    double total = 0;
    for (size_t s = 0; s < pSnapshots.size() && s < pWeights.size(); ++s) {
        const AudioMixerSnapshot* snapshot = pSnapshots[s];
        float weight = pWeights[s];
        // Written as !(weight > 0) so that NaN is skipped too.
        if (!snapshot || snapshot->_mixer != this || !(weight > 0)) continue;
        weights[snapshot->_name] += weight;
        total += weight;
        for (size_t g = 0; g < _groups.size(); ++g) {
            auto it = snapshot->_volumes.find(_groups[g]->_name);
            // The mean is taken in decibels, not in gain: weights 1 and 3 on values of -80 and 0
            // dB sum to -80, which divided by the total of 4 gives -20 dB.
            sums[g] += weight * (it == snapshot->_volumes.end() ? 0.0 : it->second);
        }
    }
    if (total <= 0) return;
    for (auto& [name, weight] : weights) weight = static_cast<float>(weight / total);
    // SnapshotWeight reports the new weights at once, even while the volumes are still on their
    // way.
    _weights = std::move(weights);
    _targetDb.resize(_groups.size());
    for (size_t g = 0; g < _groups.size(); ++g) _targetDb[g] = static_cast<float>(sums[g] / total);
    if (pTimeToReach > 0) {
        // Starting from the current volumes lets a new blend interrupt a running one without a
        // jump.
        _fromDb = _volumesDb;
        _transitionTime = pTimeToReach;
        _transitionElapsed = 0;
    } else {
        _volumesDb = _targetDb;
        _transitionTime = 0;
    }
}

void AudioMixer::TransitionTo(const AudioMixerSnapshot* pSnapshot, float pTimeToReach) {
    TransitionToSnapshots({pSnapshot}, {1.0f}, pTimeToReach);
}

float AudioMixer::SnapshotWeight(const std::string& pSnapshot) const {
    auto it = _weights.find(pSnapshot);
    return it == _weights.end() ? 0.0f : it->second;
}

float AudioMixer::GroupVolumeDb(const std::string& pGroup) const {
    int index = GroupIndex(pGroup);
    return index < 0 ? SILENT_DB : _volumesDb[index];
}

float AudioMixer::GroupGain(const AudioMixerGroup& pGroup) const {
    if (pGroup._mixer != this) return 0;
    double gain = 1;
    for (int index = GroupIndex(pGroup._name); index >= 0; index = _groups[index]->_parent) {
        float db = _volumesDb[index];
        // Returning exactly 0 lets MixInto take its silent path; the formula alone would give
        // 0.0001 at -80 dB. Otherwise the gains multiply up to the root: -20 dB under a parent at
        // -20 dB gives 0.1 * 0.1 = 0.01.
        if (db <= SILENT_DB) return 0;
        gain *= std::pow(10.0, db / 20.0);
    }
    return static_cast<float>(gain);
}

void AudioMixer::Advance(float pSeconds) {
    if (_transitionTime <= 0) return;
    // The cap stops a long step from overshooting the target. A two-second move from 0 to -20 dB
    // stands at -5 dB after half a second.
    _transitionElapsed = std::min(_transitionElapsed + std::max(pSeconds, 0.0f), _transitionTime);
    float f = _transitionElapsed / _transitionTime;
    // A group added during a transition has no start or target entry, so it keeps its volume until
    // the next blend.
    for (size_t g = 0; g < _volumesDb.size() && g < _fromDb.size() && g < _targetDb.size(); ++g)
        _volumesDb[g] = _fromDb[g] + (_targetDb[g] - _fromDb[g]) * f;
    if (_transitionElapsed >= _transitionTime) _transitionTime = 0;
}

}  // namespace Engine
