// The browser classes the site's page scripts ask for. Every browser with
// the standard document model (Chromium, the program's own viewer, Firefox,
// Safari) counts as is_gecko; the old Internet Explorer as is_ie5up.
var agt = navigator.userAgent.toLowerCase();
var is_dom = (document.getElementById) ? true : false;
var is_ie = (agt.indexOf("msie") != -1) || (agt.indexOf("trident") != -1);
var is_ie5up = is_ie && is_dom;
var is_gecko = is_dom && !is_ie;
