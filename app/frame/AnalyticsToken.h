/*
 * Wraps the event's name and parameters as an Mvc::Object whose text form is the name alone.
 */
#pragma once
// One usage event: a name and optional parameters.
#include <map>
#include <optional>
#include <string>

#include "mvc/Object.h"

namespace Obrin::QELWorld {

using AnalyticsParams = std::map<std::string, std::string>;

class AnalyticsToken : public Mvc::Object {
public:
    explicit AnalyticsToken(std::string pName) : Name(std::move(pName)) {}
    // Sets Parameters even when the map is empty; the other constructor leaves it unset, so the
    // two cases stay distinguishable.
    AnalyticsToken(std::string pName, AnalyticsParams pParameters)
        : Name(std::move(pName)), Parameters(std::move(pParameters)) {}

    std::string TypeName() const override { return "AnalyticsToken"; }
    std::string ToString() const override { return Name; }

    std::string Name;
    std::optional<AnalyticsParams> Parameters;
};

}  // namespace Obrin::QELWorld
