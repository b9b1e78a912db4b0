#pragma once
// What every window with a map page of its own needs besides the controller: being
// told when its page cannot load or its renderer ends (a page that never reports
// its end would leave the window loading), and the node and link layers of the
// area the page asks for, each read by a thread of its own.
#include <QString>
#include <functional>

class IMapBridge;
class QObject;
class TMapViewController;

// Runs `failed` when the page of `controller` fails to load or its renderer ends;
// the connections end with `context` (or with the controller, whose page may outlive it).
void OnMapPageFailure(TMapViewController *controller, QObject *context, std::function<void()> failed);

// Starts the node and link layer threads for an area ("lat,lng,lat,lng" as the page
// gives it); each hands its script to the page when done, nobody waits. Nothing
// when `page` is not a map view controller's bridge or there is no data module.
void StartNodeLinkThreads(const QString &area, IMapBridge *page);
