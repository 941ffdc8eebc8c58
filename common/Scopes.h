// Scope objects for what an operation changes in the core: levels, attributes, the coordinate
// system, the current stroke and device brackets. Each puts back what it found.
#pragma once

#include "vek/AttributeIds.h"
#include "vek/Context.h"
#include "vek/PrimData.h"

namespace swp {

class Scope {
 public:
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 protected:
  Scope() = default;
  ~Scope() = default;
};

// Drops the levels that are opened while it lives.
class [[nodiscard]] LevelScope : Scope {
 public:
  explicit LevelScope(VekPrimData& primData) : primData_(primData) { primData.saveLevel(); }
  ~LevelScope() { primData_.restoreLevel(); }

 private:
  VekPrimData& primData_;
};

// Marks the polylines of a primitive as closed, and as open again afterwards.
class [[nodiscard]] ClosedScope : Scope {
 public:
  explicit ClosedScope(VekPrimData& primData) : primData_(primData) {
    primData.primFlags |= VekPrimData::kClosed;
  }
  ~ClosedScope() { primData_.primFlags &= ~VekPrimData::kClosed; }

 private:
  VekPrimData& primData_;
};

// Remembers an attribute, which may then be set any number of times.
template <class Context, class T>
class [[nodiscard]] AttrScope : Scope {
 public:
  AttrScope(std::type_identity_t<Context>* context, VekAttr<Context, T> attribute)
      : context_(context), attribute_(attribute), saved_(vek_object_get(context, attribute)) {}
  AttrScope(std::type_identity_t<Context>* context, VekAttr<Context, T> attribute,
            const std::type_identity_t<T>& value)
      : AttrScope(context, attribute) {
    set(value);
  }
  ~AttrScope() { set(saved_); }

  void set(const T& value) const { vek_object_set(context_, attribute_, value); }
  const T& saved() const { return saved_; }

 private:
  Context* context_;
  VekAttr<Context, T> attribute_;
  T saved_;
};

// Has the points of a hand-over taken as given in another coordinate system.
template <class System>
class [[nodiscard]] CoordSysScope : Scope {
 public:
  explicit CoordSysScope(vek::ViewCache<System>& cache) : cache_(cache) { cache.pushCurCoordSys(); }
  CoordSysScope(vek::ViewCache<System>& cache, System system) : CoordSysScope(cache) {
    cache.setCurCoordSys(system);
  }
  ~CoordSysScope() { cache_.popCurCoordSys(); }

 private:
  vek::ViewCache<System>& cache_;
};

// Makes the line stroke current again at its end.
class [[nodiscard]] StrokeScope : Scope {
 public:
  explicit StrokeScope(VekContext& context) : context_(context) {}
  ~StrokeScope() { context_.assignCurStrokeAsLine(); }

 private:
  VekContext& context_;
};

// The bracket in which device output of one kind stands.
class [[nodiscard]] Bracket : Scope {
 public:
  Bracket(const VekOpTable& table, Veki_li3_kind kind) : table_(table), kind_(kind) {
    table.li3Begin(kind);
  }
  ~Bracket() { table_.li3End(kind_); }

 private:
  const VekOpTable& table_;
  Veki_li3_kind kind_;
};

}  // namespace swp
