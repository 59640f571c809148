// Typed reading of JSON data assets with errors that name the file and the
// field. A reader walks one JSON value; nested records and arrays get child
// readers whose paths extend the parent's ("roads[2].speed").
//
//   bool ReadData(DataReader& r, RoadInfor& out) {
//     return r.Get("indexRoad", out.indexRoad, 0, 999) && r.Get("length", out.length);
//   }
//
// The first failure is kept; later calls keep returning false so one bad
// field gives one message.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class DataReader {
 public:
  DataReader(const nlohmann::json& j, std::string file, std::string path = {}) : j_(&j), file_(std::move(file)), path_(std::move(path)), error_(std::make_shared<std::string>()) {}

  bool ok() const { return error_->empty(); }
  /// "file: field 'path': problem", or empty.
  const std::string& error() const { return *error_; }
  const std::string& file() const { return file_; }
  const nlohmann::json& json() const { return *j_; }
  bool Has(const char* key) const { return j_->is_object() && j_->contains(key); }

  /// Records a failure at `field` (relative to this reader).
  bool Fail(const std::string& field, const std::string& problem);

  /// A required field.
  template <class T>
  bool Get(const char* key, T& out) {
    if (!ok()) return false;
    if (!j_->is_object()) return Fail("", "expected an object");
    auto it = j_->find(key);
    if (it == j_->end()) return Fail(key, "missing");
    return Value(*it, Join(key), out);
  }
  /// A required number within [lo, hi].
  template <class T>
  bool Get(const char* key, T& out, T lo, T hi) {
    if (!Get(key, out)) return false;
    if (out < lo || out > hi) return Fail(key, "value " + Show(out) + " outside " + Show(lo) + ".." + Show(hi));
    return true;
  }
  /// An optional field: absent leaves `out` as it is; present must be valid.
  template <class T>
  bool Opt(const char* key, T& out) {
    if (!ok()) return false;
    if (!j_->is_object()) return Fail("", "expected an object");
    auto it = j_->find(key);
    if (it == j_->end() || it->is_null()) return true;
    return Value(*it, Join(key), out);
  }
  template <class T>
  bool Opt(const char* key, T& out, T lo, T hi) {
    if (!Opt(key, out)) return false;
    if (out < lo || out > hi) return Fail(key, "value " + Show(out) + " outside " + Show(lo) + ".." + Show(hi));
    return true;
  }

 private:
  DataReader(const DataReader& parent, const nlohmann::json& j, std::string path)
      : j_(&j), file_(parent.file_), path_(std::move(path)), error_(parent.error_) {}

  std::string Join(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
  bool FailAt(const std::string& fullPath, const std::string& problem);

  template <class T>
  static std::string Show(const T& v) {
    if constexpr (std::is_arithmetic_v<T>)
      return nlohmann::json(v).dump();
    else
      return "?";
  }

  template <class T>
  bool Value(const nlohmann::json& v, const std::string& path, T& out) {
    using nlohmann::json;
    if constexpr (std::is_same_v<T, bool>) {
      if (!v.is_boolean()) return FailAt(path, "expected true or false");
      out = v.get<bool>();
      return true;
    } else if constexpr (std::is_enum_v<T>) {
      if (!v.is_number_integer()) return FailAt(path, "expected a whole number");
      out = T(v.get<std::underlying_type_t<T>>());
      return true;
    } else if constexpr (std::is_integral_v<T>) {
      if (!v.is_number_integer()) return FailAt(path, "expected a whole number");
      const auto x = v.get<long long>();
      if (x < (long long)std::numeric_limits<T>::min() || x > (long long)std::numeric_limits<T>::max())
        return FailAt(path, "whole number out of range");
      out = T(x);
      return true;
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!v.is_number()) return FailAt(path, "expected a number");
      out = v.get<T>();
      return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!v.is_string()) return FailAt(path, "expected a text");
      out = v.get<std::string>();
      return true;
    } else if constexpr (std::is_same_v<T, Vec3> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec4>) {
      constexpr int n = T::length();
      if (!v.is_array() || int(v.size()) != n) return FailAt(path, "expected an array of " + std::to_string(n) + " numbers");
      for (int i = 0; i < n; ++i) {
        if (!v[size_t(i)].is_number()) return FailAt(path, "expected an array of " + std::to_string(n) + " numbers");
        out[i] = v[size_t(i)].get<float>();
      }
      return true;
    } else if constexpr (requires { typename T::value_type; out.push_back(std::declval<typename T::value_type>()); }) {
      if (!v.is_array()) return FailAt(path, "expected an array");
      T result;
      for (size_t i = 0; i < v.size(); ++i) {
        typename T::value_type e{};
        if (!Value(v[i], path + "[" + std::to_string(i) + "]", e)) return false;
        result.push_back(std::move(e));
      }
      out = std::move(result);
      return true;
    } else {
      if (!v.is_object()) return FailAt(path, "expected an object");
      DataReader child(*this, v, path);
      return ReadData(child, out) && ok();
    }
  }

  const nlohmann::json* j_;
  std::string file_;
  std::string path_;
  std::shared_ptr<std::string> error_;
};

}  // namespace engine
