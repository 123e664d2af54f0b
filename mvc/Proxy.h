/*
 * Keeps a name fixed at construction beside a shared data pointer that may be null and may be
 * replaced.
 */
#pragma once
// A named holder of one data object.
#include <memory>
#include <string>

#include "mvc/Object.h"

namespace Mvc {

class Facade;

class Proxy {
public:
    explicit Proxy(std::string pName, std::shared_ptr<Object> pData = nullptr);
    virtual ~Proxy() = default;

    Proxy(const Proxy&) = delete;
    Proxy& operator=(const Proxy&) = delete;

    const std::string& GetName() const { return _name; }
    const std::shared_ptr<Object>& GetData() const { return _data; }
    void SetData(std::shared_ptr<Object> pData) { _data = std::move(pData); }

    // Gives nullptr when the data is null or not a T; otherwise the result shares ownership, so it
    // outlives a later SetData.
    template <class T>
    std::shared_ptr<T> GetDataAs() const {
        return std::dynamic_pointer_cast<T>(_data);
    }

    virtual void OnRegister();
    virtual void OnRemove();

protected:
    static Facade& GetFacade();

private:
    std::string _name;
    std::shared_ptr<Object> _data;
};

}  // namespace Mvc
