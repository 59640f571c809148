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

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class DataReader {
 public:
  DataReader(const nlohmann::json& j, std::string file, std::string path = {})
      : j_(&j), file_(std::move(file)), path_(std::move(path)), error_(std::make_shared<std::string>()) {}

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
  /// A required number within [lo, hi]; the check is made on the value as
  /// written, before it is narrowed to T.
  template <class T>
  bool Get(const char* key, T& out, T lo, T hi) {
    const nlohmann::json* v = Find(key, true);
    return v && Number(*v, Join(key), out, &lo, &hi);
  }
  /// A required 2-, 3- or 4-vector whose components lie within [lo, hi].
  template <class V>
  requires(std::is_same_v<V, Vec2> || std::is_same_v<V, Vec3> ||
           std::is_same_v<V, Vec4>) bool Get(const char* key, V& out, float lo, float hi) {
    const nlohmann::json* v = Find(key, true);
    return v && Vector(*v, Join(key), out, &lo, &hi);
  }
  /// A required list of at most `maxCount` entries (checked before any is read).
  template <class E>
  bool Get(const char* key, std::vector<E>& out, size_t maxCount) {
    const nlohmann::json* v = Find(key, true);
    return v && List(*v, Join(key), out, maxCount);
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
    const nlohmann::json* v = Find(key, false);
    return ok() && (!v || Number(*v, Join(key), out, &lo, &hi));
  }
  template <class V>
  requires(std::is_same_v<V, Vec2> || std::is_same_v<V, Vec3> ||
           std::is_same_v<V, Vec4>) bool Opt(const char* key, V& out, float lo, float hi) {
    const nlohmann::json* v = Find(key, false);
    return ok() && (!v || Vector(*v, Join(key), out, &lo, &hi));
  }
  template <class E>
  bool Opt(const char* key, std::vector<E>& out, size_t maxCount) {
    const nlohmann::json* v = Find(key, false);
    return ok() && (!v || List(*v, Join(key), out, maxCount));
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
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
      return Number(v, path, out, static_cast<const T*>(nullptr), static_cast<const T*>(nullptr));
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!v.is_string()) return FailAt(path, "expected a text");
      out = v.get<std::string>();
      return true;
    } else if constexpr (std::is_same_v<T, Vec3> || std::is_same_v<T, Vec2> || std::is_same_v<T, Vec4>) {
      return Vector(v, path, out, static_cast<const float*>(nullptr), static_cast<const float*>(nullptr));
    } else if constexpr (requires {
                           typename T::value_type;
                           out.push_back(std::declval<typename T::value_type>());
                         }) {
      return List(v, path, out, std::numeric_limits<size_t>::max());
    } else {
      if (!v.is_object()) return FailAt(path, "expected an object");
      DataReader child(*this, v, path);
      return ReadData(child, out) && ok();
    }
  }

  /// The field's value, or null (recording "missing" when it is required).
  /// A null value counts as absent for optional fields.
  const nlohmann::json* Find(const char* key, bool required) {
    if (!ok()) return nullptr;
    if (!j_->is_object()) {
      Fail("", "expected an object");
      return nullptr;
    }
    auto it = j_->find(key);
    if (it == j_->end() || (!required && it->is_null())) {
      if (required) Fail(key, "missing");
      return nullptr;
    }
    return &*it;
  }

  // Numbers are checked as written (an unsigned 64-bit value, a double far
  // beyond float) so that the message shows what the file holds, never the
  // narrowed or wrapped result.
  template <class T>
  bool Number(const nlohmann::json& v, const std::string& path, T& out, const T* lo, const T* hi) {
    if constexpr (std::is_enum_v<T>) {
      using U = std::underlying_type_t<T>;
      U u{};
      const U ulo = lo ? U(*lo) : U{}, uhi = hi ? U(*hi) : U{};
      if (!Number(v, path, u, lo ? &ulo : nullptr, hi ? &uhi : nullptr)) return false;
      out = T(u);
      return true;
    } else if constexpr (std::is_integral_v<T>) {
      if (!v.is_number_integer()) return FailAt(path, "expected a whole number");
      const long long min = lo ? (long long)*lo : (long long)std::numeric_limits<T>::min();
      const unsigned long long max = hi ? (unsigned long long)*hi : (unsigned long long)std::numeric_limits<T>::max();
      bool inside;
      if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        inside = u <= max && (min <= 0 || u >= (unsigned long long)min);
      } else {
        const auto x = v.get<long long>();
        inside = x >= min && (x < 0 || (unsigned long long)x <= max);
      }
      if (!inside) return OutOfRange(v, path, lo, hi);
      out = T(v.is_number_unsigned() ? (long long)v.get<unsigned long long>() : v.get<long long>());
      return true;
    } else {
      static_assert(std::is_floating_point_v<T>);
      if (!v.is_number()) return FailAt(path, "expected a number");
      const double d = v.get<double>();
      if (std::isnan(d)) return FailAt(path, "expected a number, not NaN");
      if ((lo && d < double(*lo)) || (hi && d > double(*hi))) return OutOfRange(v, path, lo, hi);
      if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<T>::max()))
        return FailAt(path, "value " + v.dump() + " is beyond the range of a float");
      out = T(d);
      return true;
    }
  }
  template <class T>
  bool OutOfRange(const nlohmann::json& v, const std::string& path, const T* lo, const T* hi) {
    if (lo && hi) return FailAt(path, "value " + v.dump() + " outside " + Show(*lo) + ".." + Show(*hi));
    return FailAt(path, "whole number " + v.dump() + " outside " + Show(std::numeric_limits<T>::min()) + ".." +
                            Show(std::numeric_limits<T>::max()));
  }
  template <class V>
  bool Vector(const nlohmann::json& v, const std::string& path, V& out, const float* lo, const float* hi) {
    constexpr int n = V::length();
    const std::string shape = "expected an array of " + std::to_string(n) + " numbers";
    if (!v.is_array() || int(v.size()) != n) return FailAt(path, shape);
    V result;
    for (int i = 0; i < n; ++i) {
      if (!v[size_t(i)].is_number()) return FailAt(path, shape);
      if (!Number(v[size_t(i)], path + "[" + std::to_string(i) + "]", result[i], lo, hi)) return false;
    }
    out = result;
    return true;
  }
  template <class T>
  bool List(const nlohmann::json& v, const std::string& path, T& out, size_t maxCount) {
    if (!v.is_array()) return FailAt(path, "expected an array");
    if (v.size() > maxCount)
      return FailAt(path, std::to_string(v.size()) + " entries, at most " + std::to_string(maxCount));
    T result;
    if constexpr (requires { result.reserve(size_t{}); }) result.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
      typename T::value_type e{};
      if (!Value(v[i], path + "[" + std::to_string(i) + "]", e)) return false;
      result.push_back(std::move(e));
    }
    out = std::move(result);
    return true;
  }

  const nlohmann::json* j_;
  std::string file_;
  std::string path_;
  std::shared_ptr<std::string> error_;
};

}  // namespace engine
