#pragma once
// A named message with one body and a type string. The body may be replaced while the notification
// travels, so a command further down the line can hand its successors a different value.
#include <string>

#include "mvc/Body.h"

namespace Mvc {

class Notification {
public:
    explicit Notification(std::string pName, Body pBody = {}, std::string pType = {})
        : _name(std::move(pName)), _body(std::move(pBody)), _type(std::move(pType)) {}

    const std::string& GetName() const { return _name; }
    const Body& GetBody() const { return _body; }
    void SetBody(Body pBody) { _body = std::move(pBody); }
    const std::string& GetType() const { return _type; }
    void SetType(std::string pType) { _type = std::move(pType); }

private:
    std::string _name;
    Body _body;
    std::string _type;
};

}  // namespace Mvc
