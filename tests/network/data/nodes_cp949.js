var nodeGeoJson = {"type":"FeatureCollection","features":[{"type":"Feature","properties":{"NODE_ID":"205","NODE_NAME":"광화문 사거리"},"geometry":{"type":"Point","coordinates":[126.9769,37.5759]}}]};
