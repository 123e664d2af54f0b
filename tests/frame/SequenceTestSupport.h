/*
 * Writes the calls made on a sequence and its subcommands into one shared event list, so a test
 * can compare their order across objects. A step logs its run, calls the test's hook, then reports
 * to its owner as its Report value says; with Later the test calls NotifyOwner itself. The
 * sequence logs its completion in the same list.
 */
#pragma once
// Subcommands and a sequence that record what happens to them, for the sequence tests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/CommandSequence.h"

namespace SequenceTest {

using Obrin::QELWorld::Command;
using Obrin::QELWorld::CommandSequence;
using Events = std::vector<std::string>;

// How a step reports back: at once from Execute (with a flag), twice at once, or later when told.
enum class Report { Success, Failure, Twice, Later };

class Step : public Command {
public:
    // The event list is held by reference, so it must outlive the step.
    Step(std::string pName, Events& pEvents, Report pReport = Report::Success)
        : _name(std::move(pName)), _events(pEvents), _report(pReport) {}

    void Execute(Mvc::Notification& pNotification) override {
        ++executeCount;
        seenBody = pNotification.GetBody().ToString();
        _events.push_back("exec:" + _name);
        // True while the owner is being notified from inside Execute, which lets a test tell a
        // nested call from a later one. The flag is reset after the report, so the owner must keep
        // the step alive until Execute returns.
        inExecute = true;
        if (onExecute) onExecute(pNotification);
        if (_report == Report::Success || _report == Report::Twice) NotifyOwner(true);
        if (_report == Report::Twice) NotifyOwner(true);
        if (_report == Report::Failure) NotifyOwner(false);
        inExecute = false;
    }

    bool Cancel() override {
        _events.push_back("cancel:" + _name);
        if (reportOnCancel) NotifyOwner(false);
        return true;
    }

    std::function<void(Mvc::Notification&)> onExecute;
    bool reportOnCancel = false;
    bool inExecute = false;
    int executeCount = 0;
    std::string seenBody;

private:
    std::string _name;
    Events& _events;
    Report _report;
};

class RecordingSequence : public CommandSequence {
public:
    explicit RecordingSequence(Events& pEvents) : _events(pEvents) {}

    // Adds one step per report kind, named "0", "1", …; returns the steps.
    std::vector<Step*> AddSteps(const std::vector<Report>& pReports) {
        std::vector<Step*> steps;
        for (Report report : pReports) {
            // The count is read before the step is added, so names go on from steps already there:
            // with two present, the next is "2".
            auto step = std::make_unique<Step>(std::to_string(TotalCommandsCount()), _events, report);
            // The sequence owns the step; the raw pointer is good only as long as the sequence
            // keeps it.
            steps.push_back(step.get());
            AddSubcommand(std::move(step));
        }
        return steps;
    }

    std::function<void(RecordingSequence&)> onInitialize;
    std::function<void(bool)> onComplete;
    std::vector<bool> completions;

protected:
    void Initialize() override {
        CommandSequence::Initialize();
        if (onInitialize) onInitialize(*this);
    }

    void Complete(bool pSuccess) override {
        // Logged before the base class runs, so the entry comes ahead of whatever the base
        // completion sets off.
        _events.push_back(std::string("complete:") + (pSuccess ? "true" : "false"));
        completions.push_back(pSuccess);
        if (onComplete) onComplete(pSuccess);
        CommandSequence::Complete(pSuccess);
    }

private:
    Events& _events;
};

}  // namespace SequenceTest
