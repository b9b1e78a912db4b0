/*
 * The page behaviour shared by the node and detector editors (node_editor*.html,
 * tfdt_editor*.html). A page sets POINT_KIND ("node" or "tfdt") and pointTexts
 * (the tool buttons' titles) before loading this file. The console runs:
 *   initialize(lat, lng, zoom, tileUrl, mapName)   the map `map` with `map.editTools`
 * then its set-up scripts, which draw the layers, hook the map's events and send the
 * points with the native functions appendNode, insertNode, updateNode, deleteNode,
 * selectNode, gridBeginUpdate, gridEndUpdate, saveToFile and loadEnd.
 * This file keeps the tools: `mode` ("addNode" while new points are placed,
 * "deleteNode" while points are removed), `nodeList` (the point markers in the order
 * they were added), the add and delete buttons, the dragging of point markers, and
 * the hint box #ovik-textbox that the console's script shows while a tool is on.
 * The map fires editable:drawing:start/end around adding and deleteNode:start/end,
 * deleteNode:confirm around removing.
 * After a save the console runs pointKept(key, id, name, lat, lng) for each point it
 * keeps edited that no stored point on the page stands for.
 */
var map = null;
var mode = '';
var nodeList = [];
// imhereMarkerLayer starts as an empty group: the map can be asked whether it holds it
// (hasLayer throws on null) before the first "here" marker is made.
var imhereMarkerLayer = L.layerGroup(), deleteMarkerLayer = null, redMarker = null, objToDelete = null;

function newPoint(latlng) {
  return POINT_KIND === 'tfdt' ? L.circle(latlng, { radius: 4, draggable: true })
                               : new L.CircleMarker(latlng, { radius: 4, draggable: true });
}

// Point markers with the option `draggable` follow the mouse while the button is down
// and fire "dragend" on the marker when it is let go.
function makeDraggable(layer) {
  if (!(layer instanceof L.Path) || !layer.options.draggable || layer._pointDrag) { return; }
  layer._pointDrag = true;
  layer.on('mousedown', function (e) {
    if (mode !== '') { return; }
    L.DomEvent.stop(e);
    var moved = false;
    map.dragging.disable();
    function move(ev) { moved = true; layer.setLatLng(ev.latlng); }
    function up() {
      map.off('mousemove', move);
      map.off('mouseup', up);
      map.dragging.enable();
      if (moved) { layer.fire('dragend'); }
    }
    map.on('mousemove', move);
    map.on('mouseup', up);
  });
}

// A point the console keeps edited (the operator left it out of a save) that no
// stored point stands for: another console deleted it, or it was never stored. Its
// marker is drawn like the stored ones, in the points' layer, under the console's
// key, so that the messages of its marker (appendNode when it is added, updateNode,
// selectNode, deleteNode) name the row the console holds.
function pointKept(key, id, name, lat, lng) {
  var tfdt = POINT_KIND === 'tfdt';
  var group = tfdt ? tfdtLayer : nodeLayer;
  var layer = newPoint(L.latLng(lat, lng));
  layer._leaflet_id = key;
  var props = {};
  props[tfdt ? 'TFDT_ID' : 'NODE_ID'] = id;
  props[tfdt ? 'TFDT_NAME' : 'NODE_NAME'] = name;
  layer.feature = { type: 'Feature', properties: props, geometry: { type: 'Point', coordinates: [lng, lat] } };
  if (group.options.style) { layer.setStyle(group.options.style(layer.feature)); }
  layer.bindTooltip(name.length === 0 ? ovikText(id) : ovikNameTip(name, id));
  group.addLayer(layer);
}

function setMode(m) {
  if (mode === 'addNode') { map.fire('editable:drawing:end'); }
  if (mode === 'deleteNode') { map.fire('deleteNode:end'); }
  mode = m;
  if (m === 'addNode') { map.fire('editable:drawing:start'); }
  if (m === 'deleteNode') { map.fire('deleteNode:start'); }
}

function removePoint(layer) {
  map.fire('deleteNode:confirm', { sender: layer });
  var i = nodeList.indexOf(layer);
  if (i >= 0) { nodeList.splice(i, 1); }
  window.deleteNode(L.stamp(layer));
  map.editTools.featuresLayer.removeLayer(layer);
  if (typeof nodeLayer !== 'undefined' && POINT_KIND === 'node') { nodeLayer.removeLayer(layer); }
  if (typeof tfdtLayer !== 'undefined' && POINT_KIND === 'tfdt') { tfdtLayer.removeLayer(layer); }
  map.removeLayer(layer);
}

function initialize(lat, lng, zoom, tileUrl, mapName) {
  var maxZoom = 19;
  map = L.map('map', { zoomControl: true, attributionControl: false, maxZoom: maxZoom, minZoom: 1 })
    .setView([Number(lat) || 0, Number(lng) || 0], Number(zoom) || 15);
  if (tileUrl) {
    L.tileLayer(tileUrl, { maxZoom: maxZoom, attribution: mapName || '' }).addTo(map);
  }
  map.editTools = { featuresLayer: new L.LayerGroup().addTo(map) };
  // Every point marker can be dragged and, in delete mode, removed by a click.
  map.on('layeradd', function (e) {
    if (!(e.layer instanceof L.Path) || !e.layer.options.draggable) { return; }
    makeDraggable(e.layer);
    e.layer.on('click', function () { if (mode === 'deleteNode') { removePoint(e.layer); } });
  });
  // A point taken off the map (a right-click while adding) leaves its group too, so
  // that makeJSFile no longer collects it.
  map.on('layerremove', function (e) {
    var groups = [map.editTools.featuresLayer];
    if (typeof nodeLayer !== 'undefined' && POINT_KIND === 'node') { groups.push(nodeLayer); }
    if (typeof tfdtLayer !== 'undefined' && POINT_KIND === 'tfdt') { groups.push(tfdtLayer); }
    for (var i = 0; i < groups.length; i++) {
      if (groups[i].hasLayer(e.layer)) { groups[i].removeLayer(e.layer); }
    }
    var k = nodeList.indexOf(e.layer);
    if (k >= 0) { nodeList.splice(k, 1); }
  });
  map.on('click', function (e) {
    if (mode === 'addNode') { map.editTools.featuresLayer.addLayer(newPoint(e.latlng)); }
  });
  // A right click ends a tool; the console's own handler, which runs after this one,
  // removes the last added point first.
  map.on('contextmenu', function () {
    if (mode === 'addNode') { setTimeout(function () { map.fire('editable:drawing:end'); }, 0); }
  });
  var Tools = L.Control.extend({
    options: { position: 'topleft' },
    onAdd: function () {
      var box = L.DomUtil.create('div', 'leaflet-bar point-tools');
      var add = L.DomUtil.create('a', 'point-add', box);
      add.innerHTML = '<i class="fa fa-plus-circle"></i>';
      add.title = pointTexts.add;
      var del = L.DomUtil.create('a', 'point-delete', box);
      del.innerHTML = '<i class="fa fa-trash"></i>';
      del.title = pointTexts.remove;
      L.DomEvent.disableClickPropagation(box);
      L.DomEvent.on(add, 'click', function () { setMode(mode === 'addNode' ? '' : 'addNode'); });
      L.DomEvent.on(del, 'click', function () { setMode(mode === 'deleteNode' ? '' : 'deleteNode'); });
      return box;
    }
  });
  map.addControl(new Tools());
}
