/*
 * Declares a small chain of commands. The base class holds the file name and the typed load and
 * save helpers, the next one fixes the name for the settings, and three leaf commands load, save
 * or reset. An override of Execute has to call its parent's first, since that is where the file
 * name gets set.
 */
#pragma once
// The settings commands. The store behind them keeps nothing: loads return the caller's default,
// so every run starts from the defaults. Values that must survive a restart live in the stored
// preferences instead.
#include <optional>
#include <string>

#include "app/frame/Command.h"

namespace Obrin::QELWorld {

class LoadSaveCommand : public Command {
protected:
    void SetFileName(const std::string& pFileName);
    bool SavedFileExists();
    bool SaveTagExists(const std::string& pIdentifier);

    // The lookup is made for its error log on an empty identifier; its result does not affect the
    // value returned.
    template <class T>
    T Load(const std::string& pIdentifier, T pDefaultValue) {
        SaveTagExists(pIdentifier);
        return pDefaultValue;
    }
    // nullopt means "nothing stored", which a caller can tell from a stored list that is empty.
    template <class T>
    std::optional<T> LoadList(const std::string& pIdentifier) {
        SaveTagExists(pIdentifier);
        return std::nullopt;
    }
    template <class T>
    std::optional<T> LoadDict(const std::string& pIdentifier) {
        SaveTagExists(pIdentifier);
        return std::nullopt;
    }
    // Accepts a value of any type and drops it, so callers need no special case for a store that
    // keeps nothing.
    template <class T>
    void Save(const T&, const std::string&) {}
    template <class T>
    void SaveList(const T&, const std::string&) {}
    template <class T>
    void SaveDict(const T&, const std::string&) {}
    void DeleteSavedFile() {}

public:
    // Empty until SetFileName has run, which for the settings commands happens in Execute.
    const std::string& FileName() const { return _fileName; }
    const std::string& FileNameTagged() const { return _fileNameTagged; }

private:
    std::string _fileName;
    std::string _fileNameTagged;
};

class BaseSettingsCommand : public LoadSaveCommand {
public:
    static constexpr const char* FILE_NAME = "Settings.txt";
    static constexpr const char* ID_APP_LAUNCH_COUNT = "AppLaunchCount";
    void Execute(Mvc::Notification& pNotification) override;
};

class LoadSettingsCommand : public BaseSettingsCommand {
public:
    void Execute(Mvc::Notification& pNotification) override;

private:
    void LoadSettings();
};

class SaveSettingsCommand : public BaseSettingsCommand {
public:
    void Execute(Mvc::Notification& pNotification) override;

private:
    void SaveSettings();
};

class ResetSettingsCommand : public BaseSettingsCommand {
public:
    void Execute(Mvc::Notification& pNotification) override;

protected:
    // Virtual so that a subclass can reset more while Execute keeps the logging and the save
    // notification.
    virtual void ResetSettings();
};

}  // namespace Obrin::QELWorld
