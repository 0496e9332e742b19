// The track map shown beside the video. The viewer drives it with five calls:
//   initialize()                       make the map (done on load as well; safe to repeat)
//   removePolyLine()                   drop every drawn track
//   removePoint()                      drop the vehicle marker
//   MapMoveToAuto('lng','lat',zoom)    put the marker there and follow it; '0','0' = no position;
//                                      zoom -1 keeps the current zoom once the map follows a position
//   addPolyLine('lng,lat|lng,lat...', color, weight, opacity)   draw a track
// Arguments may arrive as text or numbers; anything unusable is ignored, never thrown.
// Tiles come from window.CORVANE_TILE_URL (set by the viewer) or OpenStreetMap; a tile that
// fails to load leaves its square empty.
(function () {
  'use strict';

  var DEFAULT_TILES = 'https://tile.openstreetmap.org/{z}/{x}/{y}.png';
  var FOLLOW_ZOOM = 16;
  var MAX_ZOOM = 19;
  var page = window.CORVANE_MAP_PAGE || {};
  var home = Array.isArray(page.center) ? page.center : [20, 0];
  var homeZoom = typeof page.zoom === 'number' ? page.zoom : 2;

  var map = null;
  var track = [];
  var point = null;
  var following = false;

  function hasLeaflet() {
    return typeof L !== 'undefined' && L && typeof L.map === 'function';
  }

  function tileTemplate() {
    var t = window.CORVANE_TILE_URL;
    if (typeof t === 'string' && /^(https?|file):\/\//i.test(t) && t.indexOf('{z}') >= 0 &&
        t.indexOf('{x}') >= 0 && t.indexOf('{y}') >= 0) {
      return t;
    }
    return DEFAULT_TILES;
  }

  function toNumber(v) {
    var n = typeof v === 'number' ? v : parseFloat(String(v));
    return isFinite(n) ? n : NaN;
  }

  function validLatLng(lat, lng) {
    return isFinite(lat) && isFinite(lng) && Math.abs(lat) <= 90 && Math.abs(lng) <= 180;
  }

  function ensureMap() {
    if (map) return map;
    if (!hasLeaflet()) return null;
    var el = document.getElementById('map');
    if (!el) return null;
    try {
      map = L.map(el, {
        zoomControl: true,
        attributionControl: true,
        fadeAnimation: false,
        zoomAnimation: false,
        markerZoomAnimation: false
      });
      map.setView(home, homeZoom, { animate: false });
      map.attributionControl.setPrefix(false);
      var tiles = L.tileLayer(tileTemplate(), {
        maxZoom: MAX_ZOOM,
        attribution: '\u00a9 OpenStreetMap contributors'
      });
      tiles.on('tileerror', function () { /* the square stays empty */ });
      tiles.addTo(map);
    } catch (e) {
      map = null;
    }
    return map;
  }

  function goHome() {
    following = false;
    map.setView(home, homeZoom, { animate: false });
  }

  function initialize() {
    return ensureMap() !== null;
  }

  function removePolyLine() {
    if (!map) return true;
    track.forEach(function (line) { map.removeLayer(line); });
    track = [];
    return true;
  }

  function removePoint() {
    if (map && point) map.removeLayer(point);
    point = null;
    return true;
  }

  function MapMoveToAuto(lng, lat, zoom) {
    if (!ensureMap()) return false;
    var x = toNumber(lng), y = toNumber(lat), z = toNumber(zoom);
    if (!validLatLng(y, x)) return false;
    if (x === 0 && y === 0) {
      removePoint();
      goHome();
      return true;
    }
    var pos = [y, x];
    if (point) {
      point.setLatLng(pos);
    } else {
      point = L.circleMarker(pos, {
        radius: 7, color: '#ffffff', weight: 2, fillColor: '#1e88e5', fillOpacity: 1, interactive: false
      }).addTo(map);
    }
    var level = (isFinite(z) && z >= 0) ? Math.min(MAX_ZOOM, Math.round(z)) : (following ? map.getZoom() : FOLLOW_ZOOM);
    map.setView(pos, level, { animate: false });
    following = true;
    return true;
  }

  function addPolyLine(points, color, weight, opacity) {
    if (!ensureMap()) return false;
    var latlngs = [];
    String(points).split('|').forEach(function (pair) {
      var p = pair.split(',');
      if (p.length !== 2) return;
      var lng = toNumber(p[0]), lat = toNumber(p[1]);
      if (validLatLng(lat, lng)) latlngs.push([lat, lng]);
    });
    if (latlngs.length === 0) return false;
    var w = toNumber(weight), o = toNumber(opacity);
    var line = L.polyline(latlngs, {
      color: (typeof color === 'string' && color) ? color : 'red',
      weight: (isFinite(w) && w > 0) ? w : 4,
      opacity: isFinite(o) ? Math.min(1, Math.max(0, o)) : 0.5,
      interactive: false
    }).addTo(map);
    track.push(line);
    if (!following) map.fitBounds(line.getBounds(), { animate: false, maxZoom: FOLLOW_ZOOM });
    return true;
  }

  // What the map shows, for diagnostics.
  function mapState() {
    var c = map ? map.getCenter() : null;
    return {
      ready: map !== null,
      tracks: track.map(function (line) {
        return line.getLatLngs().map(function (ll) { return [ll.lng, ll.lat]; });
      }),
      point: point ? [point.getLatLng().lng, point.getLatLng().lat] : null,
      center: c ? [c.lng, c.lat] : null,
      zoom: map ? map.getZoom() : null,
      tiles: tileTemplate()
    };
  }

  window.initialize = initialize;
  window.removePolyLine = removePolyLine;
  window.removePoint = removePoint;
  window.MapMoveToAuto = MapMoveToAuto;
  window.addPolyLine = addPolyLine;
  window.mapState = mapState;

  initialize();
})();
