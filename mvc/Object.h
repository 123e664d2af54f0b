#pragma once
// Base of every object that travels in a notification body or sits in a proxy. Shared by pointer so
// that receivers can compare "the very object" that was sent.
#include <string>

namespace Mvc {

class Object {
public:
    virtual ~Object() = default;

    // Class name shown in traces; the default is the demangled dynamic type.
    virtual std::string TypeName() const;
    // Text form for traces and logs; the default is the type name.
    virtual std::string ToString() const;
};

}  // namespace Mvc
