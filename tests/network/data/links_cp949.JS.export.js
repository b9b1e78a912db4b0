var linkGeoJson = 
{"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"urn:ogc:def:crs:OGC:1.3:CRS84"}},"features":[{"type":"Feature","properties":{"LINK_ID":"1001","F_NODE":"1","T_NODE":"2","ROAD_NAME":""},"geometry":{"type":"LineString","coordinates":[[127.5,37.5],[127.6,37.6]]}}]};
