-- A small network: three nodes, two links with their vertices, three detectors
-- (one named with blanks only, one without a name) and the two stored layers
-- (CP949, as the console stores them).
-- The node layer keeps node 15 as a number and carries "crs"; link 11's feature
-- has a member order of its own and a coordinate with more than 7 decimals.
INSERT INTO SCS_M_NODE (NODE_ID, NODE_NAME, NODE_LAT, NODE_LNG) VALUES
  ('15', '시청앞', 37.5, 127.1), ('16', 'East "gate"', 37.6, 127.2), ('17', '', 37.7, 127.3);
INSERT INTO SCS_M_LINK (LINK_ID, NODE_FID, NODE_TID, LINK_TYPE, LINK_LENGTH, ROAD_NAME) VALUES
  ('10', '15', '16', 'LineString', 14000, '세종대로'), ('11', '16', '17', 'LineString', NULL, NULL);
INSERT INTO SCS_M_LINK_DETAIL (LINK_ID, NUM, GROUP_NUM, POINT_LAT, POINT_LNG) VALUES
  ('10', 1, 1, 37.5, 127.1), ('10', 2, 1, 37.55, 127.15), ('10', 3, 1, 37.6, 127.2),
  ('11', 1, 1, 37.6, 127.2), ('11', 2, 1, 37.7, 127.3);
INSERT INTO SCS_M_TFDT (TFDT_ID, TFDT_NAME, TFDT_LAT, TFDT_LNG) VALUES
  ('1', 'D1', 37.51, 127.11), ('2', '   ', 37.52, 127.12), ('3', NULL, 37.53, 127.13);
INSERT INTO SCS_M_LAYER (LAYER_NAME, GEOJSON) VALUES
  ('NODE', CONVERT('{"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:OGC:1.3:CRS84"}},"features":[{"type":"Feature","properties":{"NODE_ID":15,"NODE_NAME":"시청앞"},"geometry":{"type":"Point","coordinates":[127.10,37.50]}},{"type":"Feature","properties":{"NODE_ID":"16","NODE_NAME":"East \\"gate\\""},"geometry":{"type":"Point","coordinates":[127.2,37.6]}},{"type":"Feature","properties":{"NODE_ID":"17","NODE_NAME":""},"geometry":{"type":"Point","coordinates":[127.3,37.7]}}]}' USING euckr)),
  ('LINK', CONVERT('{"type":"FeatureCollection","features":[{"type":"Feature","properties":{"LINK_ID":"10","F_NODE":"15","T_NODE":"16","ROAD_NAME":"세종대로"},"geometry":{"type":"LineString","coordinates":[[127.1,37.5],[127.15,37.55],[127.2,37.6]]}},{"geometry":{"coordinates":[[127.200000001,37.6],[1.3e2,37.7]],"type":"LineString"},"type":"Feature","properties":{"LINK_ID":"11","F_NODE":"16","T_NODE":"17","ROAD_NAME":"-"}}]}' USING euckr));
