/*
 * Defines one class template for the main window's result connections and seven aliases of it,
 * each bound to its own result type and result-identifier text. The constructor passes the
 * caller's identifier, the class's own actionResultId and the action straight on to
 * IVBResultConnection.
 */
#pragma once
// The main window's result connections.

#include <utility>

#include "model/tCmpstvn.hpp"
#include "model/tEvent.hpp"
#include "platform/core/IVBConnection.hpp"

// The seven connections of the main window whose action has a result: each
// class announces its result under its own actionResultId.
template <class R, const char* ResultText>
class tVBMacroMgrResultConnection : public IVBResultConnection<R> {
public:
  // There is one identifier per instantiation. Because ResultText is a template argument, each
  // distinct character array gives a distinct class, so aliases with the same R still announce
  // under different identifiers.
  inline static const INotificationId actionResultId{ResultText};
  // The action is moved into the base rather than copied.
  tVBMacroMgrResultConnection(const INotificationId& id, typename IVBResultConnection<R>::ResultAction action)
      : IVBResultConnection<R>(id, actionResultId, std::move(action)) {}
};

// Named arrays are needed because a string literal cannot itself be a template argument. Being
// inline constexpr, each array is one object across every translation unit, so an alias names the
// same class everywhere.
inline constexpr char kConn15Result[] = "tVBMacroMgrConn15::actionResult";
inline constexpr char kConn74Result[] = "tVBMacroMgrConn74::actionResult";
inline constexpr char kConn33Result[] = "tVBMacroMgrConn33::actionResult";
inline constexpr char kConn86Result[] = "tVBMacroMgrConn86::actionResult";
inline constexpr char kConn42Result[] = "tVBMacroMgrConn42::actionResult";
inline constexpr char kConn57Result[] = "tVBMacroMgrConn57::actionResult";
inline constexpr char kConn52Result[] = "tVBMacroMgrConn52::actionResult";
using tVBMacroMgrConn15 = tVBMacroMgrResultConnection<tEvent*, kConn15Result>;           // connection 7
using tVBMacroMgrConn74 = tVBMacroMgrResultConnection<tCompositeEvent*, kConn74Result>;  // connection 18
using tVBMacroMgrConn33 = tVBMacroMgrResultConnection<tCompositeEvent*, kConn33Result>;  // connection 24
using tVBMacroMgrConn86 = tVBMacroMgrResultConnection<tEvent*, kConn86Result>;           // connection 30
using tVBMacroMgrConn42 = tVBMacroMgrResultConnection<tCompositeEvent*, kConn42Result>;  // connection 33
using tVBMacroMgrConn57 = tVBMacroMgrResultConnection<tEvent*, kConn57Result>;           // connection 37
using tVBMacroMgrConn52 = tVBMacroMgrResultConnection<tEvent*, kConn52Result>;           // connection 43
